/*
 * Pairs the byte offsets where units start with the stamps of the packets that hold them. Packet
 * queues each stamp with its payload's byte range before feeding the bytes to `starts_`, since a
 * start may be reported only by a later call. Time then uses up the queue start by start. The
 * period, last decode time and untimed units carry over between calls, so packets must come in
 * stream order.
 */
#include "clock/unit_clock.h"

#include <algorithm>
#include <cmath>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The most ticks allowed between a stream's time stamps.
constexpr long double kMaxStampInterval = 0.7L * kTicksPerSecond;

}  // namespace

const std::vector<TimedUnit>& UnitClock::Packet(std::span<const std::uint8_t> payload, std::optional<std::uint64_t> pts,
                                                std::optional<std::uint64_t> dts) {
  const auto size = static_cast<std::int64_t>(payload.size());
  if (pts) stamps_.push_back({fed_, fed_ + size, *pts, dts});
  fed_ += size;
  timed_.clear();
  Time(starts_.Append(payload), timed_);
  return timed_;
}

const std::vector<TimedUnit>& UnitClock::Finish() {
  timed_.clear();
  Time(starts_.Finish(), timed_);
  return timed_;
}

void UnitClock::Time(const std::vector<UnitStart>& starts, std::vector<TimedUnit>& timed) {
  for (const UnitStart& start : starts) {
    if (start.ends_sequence) {
      timed.push_back({start.es_offset, true});
      continue;
    }
    // A stamp whose packet ends at or before this start must go first, or the test below would
    // give it to a unit outside its packet.
    std::erase_if(stamps_, [&](const Stamp& stamp) { return stamp.end <= start.es_offset; });
    TimedUnit unit{start.es_offset};
    std::optional<long double> decode;
    if (!stamps_.empty() && stamps_.front().begin <= start.es_offset) {
      const Stamp stamp = stamps_.front();
      stamps_.erase(stamps_.begin());
      decode = static_cast<long double>(stamp.dts.value_or(stamp.pts));
      unit.stamped = true;
      if (stamp.dts && stamp.pts < *stamp.dts)
        unit.shown_before_decoded = static_cast<std::int64_t>(*stamp.dts - stamp.pts);
      if (last_stamp_ && *decode - *last_stamp_ > kMaxStampInterval)
        unit.stamp_gap = std::llround(*decode - *last_stamp_);
      last_stamp_ = decode;
    } else if (last_decode_ && period_) {
      decode = *last_decode_ + *period_;
    }
    // Set only after the sum above, which needs the previous unit's period: this one runs from
    // this unit to the next.
    if (start.period) period_ = start.period;
    if (!decode) {
      untimed_.push_back(start.es_offset);
      continue;
    }
    const long double period = period_.value_or(0);
    for (std::size_t i = 0; i < untimed_.size(); ++i) {
      // With a period of 10 and a first stamp of 100, two waiting units get 80 and 90.
      const auto before = static_cast<long double>(untimed_.size() - i);
      timed.push_back({untimed_[i], false, *decode - before * period});
    }
    untimed_.clear();
    unit.decode = *decode;
    last_decode_ = decode;
    timed.push_back(unit);
  }
}

}  // namespace splicery
