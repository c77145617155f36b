// What a Video CD stream must keep to besides its clock, where the stream is
// one (its first pack a sector's user data long at the format's mux rate):
// every pack that long, at that rate, buffer bounds no larger than the
// format's, and its end code, where it has one, as the last bytes of its
// last pack.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "clock/clock_report.h"

namespace splicery {

class VideoCdLayout {
 public:
  // Each finding names the pack's offset and, as its amount, the size, rate
  // (in 50 bytes per second) or bound found; it has no unit or time.
  // The next pack: where it starts, how many bytes it takes, its mux rate in bytes per second.
  std::vector<ClockFinding> Pack(std::int64_t offset, std::int64_t size, std::int64_t mux_rate);
  // A buffer bound a system header of the pack at `offset` declares.
  std::vector<ClockFinding> Bound(std::int64_t offset, std::uint8_t stream, std::int64_t bytes) const;
  // The stream ended; `end_code` is where its end code lies, if it has one.
  std::vector<ClockFinding> Finish(std::optional<std::int64_t> end_code) const;

 private:
  std::optional<bool> video_cd_;  // known from the first pack
  std::int64_t last_offset_ = 0;
  std::int64_t last_size_ = 0;
};

}  // namespace splicery
