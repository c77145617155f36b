// Which padding packets before the copy take the re-encoded pictures. Those
// packets lie in packs whose clock is the source's: filled from the first
// one on, a run that is larger than the pictures it stands for comes long
// before its decoding times and the stream's video buffer holds more than it
// may. Paced, each packet takes what the buffer has room for when it
// arrives, by the pictures' decoding times; and the pictures still in the
// buffer when the copy's video comes must leave it room.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frame_exact/run_filler.h"

namespace splicery {

// A packet the copy pads, as room for the run.
struct RunSlot {
  std::int64_t pack = 0;    // logical offset of its pack
  std::int64_t packet = 0;  // and of the packet
  std::int64_t room = 0;    // payload bytes it takes as a video packet
  double tick = 0;          // when its payload starts to arrive, in 90 kHz ticks
  double end_tick = 0;      // and when its last byte has
};

// Video of the copy that has come by `tick`, counted from its first byte.
struct KeptArrival {
  double tick = 0;
  std::int64_t bytes = 0;
};

// The run as the buffer takes it.
struct RunSchedule {
  std::int64_t size = 0;             // bytes
  std::vector<std::int64_t> starts;  // of each picture in the run's bytes
  std::vector<double> decodes;       // each picture's decoding time
  std::int64_t bound = 0;            // what the buffer may hold, in bytes

  // The run's bytes whose pictures have been decoded by `tick`.
  std::int64_t DecodedBy(double tick) const;
};

// The run's schedule when the first copied picture, `first_copied`, is
// shown at `kept_pts` and each picture decoded one picture period before
// it is shown; `bound`: the stream's video buffer, in bytes. None with no stamp.
std::optional<RunSchedule> ScheduleOf(const EncodedRun& run, std::optional<std::uint64_t> kept_pts,
                                      std::uint32_t first_copied, double picture_ticks, std::int64_t bound);

struct RunPlacement {
  std::int64_t first_pack = 0;  // of the first slot that takes any of the run
  // Each slot that takes bytes: its packet's logical offset, the bytes.
  std::vector<std::pair<std::int64_t, std::int64_t>> takes;
};

// None when the slots cannot take the whole run, a picture would come whole
// after its decoding time, or the copy's video would find the buffer full.
std::optional<RunPlacement> PaceRun(const RunSchedule& schedule, const std::vector<RunSlot>& slots,
                                    const std::vector<KeptArrival>& kept);

}  // namespace splicery
