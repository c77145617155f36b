/*
 * Presents one MPEG track of a disc image as a byte source laid out like a DAT file, with a header
 * made in memory and sectors read on demand. A source is made only for a track whose file passed
 * the test read. It keeps its own DiscImage, which shares the reader and so keeps the library
 * object alive.
 */
#include "disc/disc_track_source.h"

#include <algorithm>
#include <vector>

#include "disc/cd_sector.h"

namespace splicery {

namespace {

// Sectors read from the image per call when a read does not start or end on a sector.
constexpr std::int64_t kBounceSectors = 64;

}  // namespace

std::variant<DiscTrackSource, std::string> DiscTrackSource::Open(const DiscImage& image, int track_number) {
  const DiscTrack* track = image.FindTrack(track_number);
  if (!track) return "The disc image has no MPEG track " + std::to_string(track_number);
  if (track->file_name.empty()) return "Track " + std::to_string(track_number) + " holds no MPEGAV file";
  if (!track->readable) {
    return "The sectors of " + track->file_name + " (track " + std::to_string(track_number) +
           ") can't be read in place from this image; a CUE sheet with one BIN file can";
  }
  return DiscTrackSource(image, *track);
}

DiscTrackSource::DiscTrackSource(const DiscImage& image, const DiscTrack& track)
    : image_(image),
      first_sector_(track.file_first_sector),
      sectors_(track.file_sectors),
      header_(MakeRiffCdxaHeader(static_cast<std::uint32_t>(track.file_sectors * kRawSectorSize), track.xa_record)) {}

// Returns the number of bytes delivered, which falls short at the end or after a failed read.
// Offset 2400, for example, is 2356 bytes past the header: byte 4 of sector 1.
std::size_t DiscTrackSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const {
  if (offset < 0 || offset >= Size()) return 0;
  into = into.first(static_cast<std::size_t>(std::min<std::int64_t>(into.size(), Size() - offset)));
  std::size_t done = 0;
  if (offset < kRiffCdxaHeaderSize) {
    done = std::min<std::size_t>(into.size(), static_cast<std::size_t>(kRiffCdxaHeaderSize - offset));
    // A read that crosses the header's end continues in the loop below at sector 0.
    std::copy_n(header_.begin() + offset, done, into.begin());
  }
  std::vector<std::uint8_t> bounce;
  while (done < into.size()) {
    const std::int64_t data_offset = offset + static_cast<std::int64_t>(done) - kRiffCdxaHeaderSize;
    const std::int64_t sector = data_offset / kRawSectorSize;
    const std::int64_t within = data_offset % kRawSectorSize;
    const std::size_t left = into.size() - done;
    const std::int64_t whole_sectors = static_cast<std::int64_t>(left) / kRawSectorSize;
    if (within == 0 && whole_sectors > 0) {
      // Whole sectors go straight into the caller's buffer.
      if (!image_.ReadRawSectors(first_sector_ + sector, whole_sectors, into.data() + done)) break;
      done += static_cast<std::size_t>(whole_sectors * kRawSectorSize);
      continue;
    }
    // Limited to the sectors left in the file, so the last read doesn't run past it.
    const std::int64_t count = std::min(kBounceSectors, sectors_ - sector);
    bounce.resize(static_cast<std::size_t>(count * kRawSectorSize));
    if (!image_.ReadRawSectors(first_sector_ + sector, count, bounce.data())) break;
    // Takes what the request still needs or everything up to the end of the bounce buffer. In the
    // second case the next pass starts on a sector boundary and can read directly.
    const std::size_t take = std::min<std::size_t>(left, bounce.size() - static_cast<std::size_t>(within));
    std::copy_n(bounce.begin() + within, take, into.begin() + static_cast<std::ptrdiff_t>(done));
    done += take;
  }
  return done;
}

}  // namespace splicery
