/*
 * Lists the tracks of a disc image and reports damaged sectors together with the pictures they
 * hit. A check first decides whether its source is an image or a DAT file; either way it ends in
 * PrintHealth, which sees only a ByteSource and so reports both alike. Results go to standard
 * output and errors to standard error, and each command returns the status to exit with.
 */
#include "disc_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <variant>

#include "bytes/file_source.h"
#include "disc/cd_sector.h"
#include "disc/dat_container.h"
#include "disc/disc_image.h"
#include "disc/disc_track_source.h"
#include "disc/sector_check.h"
#include "exit_status.h"
#include "index/picture_index.h"
#include "rip/damage_places.h"

namespace splicery {

namespace {

// Shared by RunTracks and the refusal that lists the tracks, so a track reads the same in both.
std::string TrackLine(const DiscTrack& track) {
  std::string line = "Track " + std::to_string(track.number) + ": " +
                     (track.file_name.empty() ? std::string("(no MPEGAV file)") : track.file_name) + ", " +
                     std::to_string(track.file_sectors) + " sectors (" + SectorsAsTime(track.file_sectors) + "), " +
                     std::to_string(track.entry_sectors.size()) + " entry points";
  if (!track.entry_sectors.empty()) {
    line += " at";
    for (const std::int64_t sector : track.entry_sectors) line += " " + std::to_string(sector);
  }
  return line;
}

void PrintError(const std::string& message) { std::fprintf(stderr, "[ERROR] %s\n", message.c_str()); }

// The pictures each damaged sector's user data falls in, from an index of
// the source read only when there is damage.
std::vector<std::string> PicturesOfDamage(const ByteSource& source, const std::vector<DamagedSector>& damaged) {
  // One text for each damaged sector, in the same order: PrintHealth pairs the two lists by
  // position. Without damage the list is empty and the cost of indexing is saved.
  std::vector<std::string> texts;
  if (damaged.empty()) return texts;
  std::vector<std::uint8_t> head(
      static_cast<std::size_t>(std::min<std::int64_t>(source.Size(), kFirstSectorSearchLimit)));
  // Cut to what was really read, so that the search for the first sector does not run into the
  // zeros the buffer was filled with.
  head.resize(source.ReadAt(0, head));
  const PictureIndex index = BuildPictureIndex(source, StreamGeometry{true, FirstSectorOffset(head), source.Size()});
  const PicturePlaces places(index);
  for (const DamagedSector& sector : damaged) {
    // A sector's offset is that of its header, while pictures lie in the user data behind it; the
    // span looked up therefore starts after the header and covers the user data alone.
    const std::int64_t user_data = sector.offset + kSectorHeaderSize;
    texts.push_back(places.AfterStreamEnd(user_data)
                        ? "after the stream's end"
                        : PictureSpanText(places.Touching(user_data, user_data + kSectorUserDataSize), places.Rate()));
  }
  return texts;
}

int PrintHealth(const ByteSource& source, const std::string& name, int retries) {
  const SectorHealth health = CheckSectorHealth(source, retries);
  const std::vector<std::string> pictures = PicturesOfDamage(source, health.damaged);
  for (std::size_t n = 0; n < health.damaged.size(); ++n) {
    const DamagedSector& sector = health.damaged[n];
    std::printf("Sector %lld at offset %lld: %s; %s\n", static_cast<long long>(sector.number),
                static_cast<long long>(sector.offset), SectorFaultText(sector.faults).c_str(), pictures[n].c_str());
  }
  // Looked at only after the list, so damage found before the read failed is still printed; the
  // closing count is then left out.
  if (health.read_failed) {
    PrintError("Error reading " + name + " after sector " + std::to_string(health.total_sectors));
    return kExitFailed;
  }
  std::printf("%zu damaged sectors of %lld\n", health.damaged.size(), static_cast<long long>(health.total_sectors));
  return kExitDone;
}

}  // namespace

int RunTracks(const std::string& image) {
  const DiscImageOpening opened = DiscImage::Open(image);
  if (!opened.image) {
    PrintError(opened.message);
    return kExitFailed;
  }
  for (const DiscTrack& track : opened.image->Tracks()) std::printf("%s\n", TrackLine(track).c_str());
  return kExitDone;
}

// One text of several lines: the refusal first, then each track indented on its own line.
// PrintError puts its mark before the first line only.
std::string TrackNeededMessage(const std::string& image_name, const DiscImage& image) {
  std::string message = image_name + " is a disc image: choose one of its tracks with --track N";
  for (const DiscTrack& track : image.Tracks()) message += "\n  " + TrackLine(track);
  return message;
}

int RunCheck(const std::string& source, std::optional<int> track, int retries) {
  if (!LooksLikeDiscImage(source)) {
    // A track number for a DAT file is refused, not ignored, before the file is even opened.
    if (track) {
      PrintError("--track is for disc images; " + source + " is read as a DAT file");
      return kExitUsage;
    }
    const std::unique_ptr<FileSource> dat = FileSource::Open(source);
    if (!dat) {
      PrintError("Error reading source file: " + source);
      return kExitFailed;
    }
    return PrintHealth(*dat, source, retries);
  }
  const DiscImageOpening opened = DiscImage::Open(source);
  if (!opened.image) {
    PrintError(opened.message);
    return kExitFailed;
  }
  // Asked only once the image is open, because the refusal lists the image's tracks.
  if (!track) {
    PrintError(TrackNeededMessage(source, *opened.image));
    return kExitUsage;
  }
  // Holds either the track's source or the text of why there is none. The text case returns below,
  // so the std::get after it finds a source; `opened` keeps the image alive until the check is
  // over.
  const auto track_source = DiscTrackSource::Open(*opened.image, *track);
  if (const auto* why = std::get_if<std::string>(&track_source)) {
    PrintError(*why);
    return kExitFailed;
  }
  return PrintHealth(std::get<DiscTrackSource>(track_source), source, retries);
}

}  // namespace splicery
