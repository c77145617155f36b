#include "rip/track_rip.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "bytes/file_handle.h"
#include "bytes/file_source.h"
#include "bytes/populated_buffer.h"
#include "bytes/quiet_host.h"
#include "bytes/sha256_on_thread.h"
#include "disc/cd_sector.h"
#include "disc/dat_container.h"
#include "disc/disc_track_source.h"
#include "faithful/source_analysis.h"
#include "output/target_output.h"
#include "rip/entry_times.h"

namespace splicery {

namespace {

// Sectors per read: about 256 KiB, which stay in the processor's cache
// between the read, the check, the hash and the write.
constexpr std::int64_t kSectorsPerRead = 112;

// The user data of an empty sector, written in place of one held back once
// a sector with data follows it.
constexpr std::array<std::uint8_t, kSectorUserDataSize> kEmptyUserData{};

bool IsEmpty(std::span<const std::uint8_t> user_data) {
  return std::all_of(user_data.begin(), user_data.end(), [](std::uint8_t byte) { return byte == 0; });
}

// The sector whose user data starts with the first pack, as the analysis of
// the track's DAT file finds it; an error when the track holds no MPEG stream.
std::variant<std::int64_t, std::string> FirstOutputSector(const DiscTrackSource& track) {
  std::unique_ptr<ByteSource> probe = std::make_unique<DiscTrackSource>(track);
  SourceFacts facts;
  QuietHost quiet;
  try {
    if (AnalyzeSource(probe, facts, quiet) != EngineStatus::Completed) return quiet.LastLine();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return (facts.FirstPackPos - kSectorHeaderSize - kRiffCdxaHeaderSize) / kRawSectorSize;
}

class TrackRipper {
 public:
  TrackRipper(const DiscTrackSource& track, const TrackRipRequest& request, TrackRip& rip, TargetOutput& output,
              EntryTimes& entries)
      : track_(track), request_(request), rip_(rip), output_(output), entries_(entries) {}

  // Reads, checks, hashes and writes every sector; false when a read fails
  // or the rip is cancelled. The reads alternate between two buffers: the
  // hash of one goes on while the next is read, checked and written.
  bool CopyAll(const std::array<PopulatedBuffer, 2>& buffers) {
    for (std::int64_t sector = 0, chunk_number = 0; sector < rip_.sectors; ++chunk_number) {
      if (request_.cancel && request_.cancel->load()) {
        rip_.cancelled = true;
        return false;
      }
      const std::int64_t count = std::min(kSectorsPerRead, rip_.sectors - sector);
      const std::span<std::uint8_t> chunk =
          buffers[chunk_number % 2].Bytes().first(static_cast<std::size_t>(count * kRawSectorSize));
      if (!CopyChunk(sector, count, chunk)) return false;
      sector += count;
      if (request_.progress) request_.progress(sector, rip_.sectors);
    }
    rip_.empty_sectors = held_empty_;
    rip_.bytes = output_.Written();
    rip_.sha256 = hash_.HexDigest();
    LeaveOutDamageAfterTheEnd();
    return !output_.Failed();
  }

 private:
  static std::int64_t OffsetOf(std::int64_t sector) { return kRiffCdxaHeaderSize + sector * kRawSectorSize; }

  void TakeSector(std::int64_t sector, std::uint8_t* raw) {
    unsigned faults = SectorFaults(raw);
    if (faults != 0) faults = RereadWhileDamaged(track_, OffsetOf(sector), raw, faults, request_.retries);
    const bool in_output = sector >= rip_.first_output_sector;
    if (faults != 0) {
      RippedDamage damage{{sector, OffsetOf(sector), faults}, std::nullopt, std::nullopt, false};
      if (in_output) damage.output_offset = (sector - rip_.first_output_sector) * kOutputBytesPerSector;
      rip_.damage.push_back(damage);
    }
    if (!in_output) return;
    const std::span<const std::uint8_t> user_data(raw + kSectorHeaderSize, kSectorUserDataSize);
    entries_.See(sector, user_data);
    // Empty sectors are written only once a sector with data follows them.
    if (IsEmpty(user_data)) {
      ++held_empty_;
      return;
    }
    for (; held_empty_ > 0; --held_empty_) Write(kEmptyUserData);
    Write(user_data);
  }

  void Write(std::span<const std::uint8_t> user_data) {
    pieces_.push_back(user_data);
    output_.WriteInPlace(user_data);
  }

  // A damaged sector among the empty ones left out is in no output byte.
  void LeaveOutDamageAfterTheEnd() {
    for (RippedDamage& damage : rip_.damage) {
      if (!damage.output_offset || *damage.output_offset < rip_.bytes) continue;
      damage.output_offset.reset();
      damage.after_stream_end = true;
    }
  }

  bool CopyChunk(std::int64_t sector, std::int64_t count, std::span<std::uint8_t> chunk) {
    if (track_.ReadAt(OffsetOf(sector), chunk) != chunk.size()) {
      rip_.error = "Can't read sector " + std::to_string(sector) + " of the track";
      return false;
    }
    pieces_.clear();
    for (std::int64_t n = 0; n < count; ++n) TakeSector(sector + n, chunk.data() + n * kRawSectorSize);
    output_.Flush();
    hash_.Add(std::move(pieces_));
    pieces_ = {};
    return !output_.Failed();
  }

  const DiscTrackSource& track_;
  const TrackRipRequest& request_;
  TrackRip& rip_;
  TargetOutput& output_;
  EntryTimes& entries_;
  std::vector<std::span<const std::uint8_t>> pieces_;
  Sha256OnThread hash_;
  std::int64_t held_empty_ = 0;  // empty sectors read since the last one with data
};

// The pictures each damaged sector of the written output falls in.
void PlaceDamage(const std::string& output_path, TrackRip& rip) {
  const std::unique_ptr<FileSource> output = FileSource::Open(output_path);
  if (!output) return;
  const PictureIndex index = BuildPictureIndex(*output, StreamGeometry{false, 0, output->Size()});
  const PicturePlaces places(index);
  rip.rate = places.Rate();
  for (RippedDamage& damage : rip.damage) {
    if (damage.output_offset) {
      damage.pictures = places.Touching(*damage.output_offset, *damage.output_offset + kOutputBytesPerSector);
    }
  }
}

// Opens the track and writes it to the part file; the error says what failed.
void WritePart(const DiscImage& image, const TrackRipRequest& request, const std::string& part, TrackRip& rip) {
  auto opened = DiscTrackSource::Open(image, request.track);
  if (const auto* why = std::get_if<std::string>(&opened)) {
    rip.error = *why;
    return;
  }
  const DiscTrackSource& track = std::get<DiscTrackSource>(opened);
  rip.sectors = (track.Size() - kRiffCdxaHeaderSize) / kRawSectorSize;
  const auto first = FirstOutputSector(track);
  if (const auto* why = std::get_if<std::string>(&first)) {
    rip.error = "Track " + std::to_string(request.track) + " holds no MPEG stream: " + *why;
    return;
  }
  rip.first_output_sector = std::get<std::int64_t>(first);
  FileHandle target = FileHandle::Create(part);
  const std::unique_ptr<TargetOutput> output = target.IsOpen() ? TargetOutput::Open(target.Descriptor()) : nullptr;
  if (!output) {
    rip.error = "Can't create " + part;
    return;
  }
  std::vector<std::int64_t> entry_sectors;
  const DiscTrack& listed = *image.FindTrack(request.track);
  for (const std::int64_t entry : listed.entry_sectors) entry_sectors.push_back(entry - listed.file_first_sector);
  EntryTimes entries(std::move(entry_sectors), rip.first_output_sector);
  const std::array<PopulatedBuffer, 2> buffers = {PopulatedBuffer::Require(kSectorsPerRead * kRawSectorSize),
                                                  PopulatedBuffer::Require(kSectorsPerRead * kRawSectorSize)};
  TrackRipper ripper(track, request, rip, *output, entries);
  if (!ripper.CopyAll(buffers) && rip.error.empty() && !rip.cancelled) rip.error = "Can't write " + part;
  rip.entry_milliseconds = entries.Milliseconds();
}

}  // namespace

TrackRip RipTrack(const DiscImage& image, const TrackRipRequest& request) {
  TrackRip rip;
  const std::string part = request.output_path + ".part";
  WritePart(image, request, part, rip);
  std::error_code ignored;
  if (!rip.error.empty() || rip.cancelled) {
    std::filesystem::remove(part, ignored);
    return rip;
  }
  std::filesystem::rename(part, request.output_path, ignored);
  if (ignored) {
    rip.error = "Can't rename " + part + " to " + request.output_path + ": " + ignored.message();
    std::filesystem::remove(part, ignored);
    return rip;
  }
  if (!rip.damage.empty()) PlaceDamage(request.output_path, rip);
  return rip;
}

}  // namespace splicery
