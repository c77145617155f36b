// One elementary stream of a stream being multiplexed, as the decoder model
// will meet it: where its access units start in its bytes and when each one
// decodes. Tells when bytes must have arrived by, and how soon they may
// arrive without the stream's buffer holding more than its size.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "clock/unit_clock.h"

namespace splicery {

class PlannedStream {
 public:
  explicit PlannedStream(bool video) : clock_(video) {}

  void SetBufferSize(std::int64_t bytes) { buffer_size_ = bytes; }
  // The stream's next packet, in the order the stream's bytes go out.
  void Packet(std::span<const std::uint8_t> payload, std::optional<std::uint64_t> pts,
              std::optional<std::uint64_t> dts);
  // The payload bytes so far.
  std::int64_t Fed() const { return clock_.Fed(); }
  // How the bytes [begin, end) of a pack arrive: the first one `first`
  // ticks after its clock, each next one `per_byte` later.
  struct Arrival {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    long double first = 0;
    long double per_byte = 0;
  };
  // The latest clock the pack may have for each unit to have its bytes by
  // its decoding time; none while the units are not known.
  std::optional<long double> LatestClock(const Arrival& arrival) const;
  // The soonest clock the pack may have so that the buffer never holds more
  // than its size, just before a unit leaves or when the bytes are in; none: any.
  std::optional<long double> SoonestClock(const Arrival& arrival) const;
  // Bytes before `es_offset` are asked about no more.
  void Forget(std::int64_t es_offset);

 private:
  struct Unit {
    std::int64_t es_offset;
    long double decode;
  };

  UnitClock clock_;
  std::deque<Unit> units_;  // in stream order, which is decode order
  std::int64_t buffer_size_ = 0;
};

}  // namespace splicery
