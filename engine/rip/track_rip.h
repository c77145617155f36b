// One MPEG track of a disc image written as a plain MPEG file in one pass over
// its sectors: each sector is checked, its user data hashed and written as
// it is read, damaged or not, so that offsets stay as on the disc. The output
// is the track's stream as the disc holds it, from the sector of its first
// pack to the last sector that is not empty: the empty sectors a track ends
// with are no part of the stream, and nothing is added after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_image.h"
#include "disc/sector_check.h"
#include "rip/damage_places.h"

namespace splicery {

// Sectors done and the track's sectors, called after every read.
using RipProgress = std::function<void(std::int64_t done, std::int64_t total)>;

struct TrackRipRequest {
  int track = 0;
  std::string output_path;
  // Further reads of a sector that fails its check, before it is taken as damaged.
  int retries = 0;
  const std::atomic<bool>* cancel = nullptr;
  RipProgress progress;
};

// A damaged sector, where its user data lies in the output (nowhere when it
// comes before the first pack or is empty after the stream's end), and the
// pictures it falls in.
struct RippedDamage {
  DamagedSector sector;
  std::optional<std::int64_t> output_offset;
  std::optional<PictureSpan> pictures;
  bool after_stream_end = false;
};

struct TrackRip {
  std::string error;  // empty when the output was written whole
  bool cancelled = false;
  std::int64_t bytes = 0;
  std::string sha256;
  std::int64_t sectors = 0;
  std::int64_t first_output_sector = 0;  // the sector whose user data starts the output
  std::int64_t empty_sectors = 0;        // all-zero sectors after the stream's end, left out
  std::vector<RippedDamage> damage;
  std::optional<PictureRate> rate;               // of the output's pictures, when damage needed them
  std::vector<std::int64_t> entry_milliseconds;  // when each entry point is shown in the output
};

// Writes the track to request.output_path by way of a ".part" file beside it,
// renamed only once whole; a failed or cancelled rip leaves nothing behind.
TrackRip RipTrack(const DiscImage& image, const TrackRipRequest& request);

// The user-data bytes of one sector in the output.
inline constexpr std::int64_t kOutputBytesPerSector = kSectorUserDataSize;

}  // namespace splicery
