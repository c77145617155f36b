// When each access unit of an elementary stream decodes, found from its
// packets as they come: a packet's time stamp belongs to the first unit that
// starts in it, a unit without one decodes a period after the unit before,
// and units before the stream's first stamp a period apart up to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clock/unit_starts.h"

namespace splicery {

struct TimedUnit {
  std::int64_t es_offset = 0;
  // A sequence end code: the unit before ends at `es_offset`, none starts.
  bool ends_sequence = false;
  long double decode = 0;  // in ticks
  bool stamped = false;
  // What its own stamp says amiss, in ticks: presented before it decodes,
  // or further from the stamp before than a decoder allows.
  std::int64_t shown_before_decoded = 0;
  std::int64_t stamp_gap = 0;
};

class UnitClock {
 public:
  explicit UnitClock(bool video) : starts_(video) {}

  // The stream's next packet: its payload and the stamps its header carries.
  // What it returns is valid until the next call.
  const std::vector<TimedUnit>& Packet(std::span<const std::uint8_t> payload, std::optional<std::uint64_t> pts,
                                       std::optional<std::uint64_t> dts);
  // The units the stream's last bytes start; those before any stamp stay untimed.
  const std::vector<TimedUnit>& Finish();
  // The video's pictures whose ends the last call found; valid until the next call.
  const std::vector<CodedPicture>& Pictures() const { return starts_.Pictures(); }
  // The payload bytes fed so far.
  std::int64_t Fed() const { return fed_; }

 private:
  struct Stamp {
    std::int64_t begin;
    std::int64_t end;
    std::uint64_t pts;
    std::optional<std::uint64_t> dts;
  };

  void Time(const std::vector<UnitStart>& starts, std::vector<TimedUnit>& timed);

  UnitStarts starts_;
  std::vector<TimedUnit> timed_;  // by the last call, its room kept for the next
  std::int64_t fed_ = 0;
  // Stamped packets whose first unit start is not known yet.
  std::vector<Stamp> stamps_;
  std::optional<long double> period_;
  std::optional<long double> last_stamp_;
  std::optional<long double> last_decode_;
  // Units before the stream's first time stamp, timed back from it once it comes.
  std::vector<std::int64_t> untimed_;
};

}  // namespace splicery
