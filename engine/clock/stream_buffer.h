// One elementary stream's input buffer in the system target decoder: bytes
// arrive at the times their pack gives them, and each access unit leaves
// whole at its decoding time. Tells each unit that arrives late and each
// time the buffer holds more than its size.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "clock/clock_report.h"

namespace splicery {

class StreamBuffer {
 public:
  using Report = std::function<void(ClockFault, std::int64_t unit, std::int64_t ticks, std::int64_t amount)>;

  StreamBuffer(std::uint8_t stream, Report report) : report_(std::move(report)) { summary_.stream = stream; }

  void SetSize(std::int64_t bytes) { summary_.buffer_size = bytes; }
  // `count` payload bytes arriving from `first_tick`, `ticks_per_byte` apart.
  void Arrive(std::int64_t count, long double first_tick, long double ticks_per_byte);
  // Removes what decodes by `tick`, the end of the bytes that arrived, and
  // checks the buffer then.
  void SettleAt(long double tick);
  // A unit starting at `es_offset` (its first byte) that decodes at
  // `decode_tick`, if known; units come in decode order.
  void StartUnit(std::int64_t es_offset, std::optional<long double> decode_tick, bool stamped);
  // The last unit started ends at `es_offset`.
  void EndUnit(std::int64_t es_offset);
  void RunUntil(long double tick);
  // No more bytes: the last unit ends here, and every unit leaves.
  void Finish();

  const StreamClockSummary& Summary() const { return summary_; }
  std::int64_t Arrived() const { return arrived_; }
  std::optional<long double> LastDecodeTick() const { return last_decode_; }

 private:
  struct Unit {
    std::int64_t begin;
    std::optional<std::int64_t> end;
    long double decode;
    std::int64_t number;
  };
  struct Arrival {
    std::int64_t begin;
    std::int64_t end;
    long double first_tick;
    long double ticks_per_byte;
  };

  long double ArrivalOf(std::int64_t es_offset) const;
  std::int64_t ArrivedBy(long double tick) const;
  void Remove(const Unit& unit);
  void CheckFullness(std::int64_t held, long double tick, std::int64_t unit);
  void DropOldArrivals();

  Report report_;
  StreamClockSummary summary_;
  std::deque<Unit> units_;
  std::deque<Arrival> arrivals_;
  std::int64_t arrived_ = 0;
  std::int64_t removed_ = 0;
  std::int64_t next_number_ = 0;
  std::optional<long double> last_decode_;
  bool finished_ = false;
  bool lead_seen_ = false;
};

}  // namespace splicery
