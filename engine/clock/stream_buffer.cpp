/*
 * Replays one stream's buffer, with positions counted in bytes from the stream's start. Arrive
 * logs when bytes come, StartUnit and EndUnit queue the units, and RunUntil or Finish takes them
 * out through Remove, which measures lateness, lead and fullness. Bytes must be logged before the
 * units they belong to are taken out, since Remove looks up their arrival times.
 */
#include "clock/stream_buffer.h"

#include <algorithm>
#include <cmath>

namespace splicery {

void StreamBuffer::Arrive(std::int64_t count, long double first_tick, long double ticks_per_byte) {
  if (count <= 0) return;
  arrivals_.push_back({arrived_, arrived_ + count, first_tick, ticks_per_byte});
  arrived_ += count;
}

void StreamBuffer::SettleAt(long double tick) {
  RunUntil(tick);
  CheckFullness(arrived_ - removed_, tick, -1);
}

void StreamBuffer::StartUnit(std::int64_t es_offset, std::optional<long double> decode_tick, bool stamped) {
  // A unit's end is known only when the next one starts, EndUnit is called or the stream finishes.
  if (!units_.empty() && !units_.back().end) units_.back().end = es_offset;
  // Without a time of its own the unit takes that of the one before it, or 0 if there is none.
  long double decode = decode_tick.value_or(last_decode_.value_or(0));
  // An equal time counts too, with an amount of 0.
  if (last_decode_ && decode_tick && *decode_tick <= *last_decode_) {
    report_(ClockFault::kDecodeTimeBack, next_number_, static_cast<std::int64_t>(*decode_tick),
            static_cast<std::int64_t>(*last_decode_ - *decode_tick));
  }
  last_decode_ = decode;
  ++summary_.units;
  if (stamped) ++summary_.stamped;
  units_.push_back({es_offset, std::nullopt, decode, next_number_++});
}

void StreamBuffer::EndUnit(std::int64_t es_offset) {
  if (!units_.empty() && !units_.back().end) units_.back().end = es_offset;
}

void StreamBuffer::RunUntil(long double tick) {
  // A unit with no end yet stops the loop even when due, and those behind it wait too, because
  // units leave in order.
  while (!units_.empty() && units_.front().decode <= tick && units_.front().end) {
    const Unit unit = units_.front();
    units_.pop_front();
    Remove(unit);
  }
  DropOldArrivals();
}

void StreamBuffer::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!units_.empty() && !units_.back().end) units_.back().end = arrived_;
  while (!units_.empty()) {
    const Unit unit = units_.front();
    units_.pop_front();
    Remove(unit);
  }
}

void StreamBuffer::Remove(const Unit& unit) {
  const std::int64_t end = std::min(*unit.end, arrived_);
  if (end > unit.begin) {
    const long double first = ArrivalOf(unit.begin);
    const long double last = ArrivalOf(end - 1);
    const std::int64_t lead = std::llround(unit.decode - first);
    // The first lead is taken as it is; the initial 0 could otherwise win the minimum.
    summary_.least_lead = lead_seen_ ? std::min(summary_.least_lead, lead) : lead;
    summary_.most_lead = lead_seen_ ? std::max(summary_.most_lead, lead) : lead;
    lead_seen_ = true;
    if (last > unit.decode) {
      ++summary_.late;
      report_(ClockFault::kLate, unit.number, std::llround(unit.decode), std::llround(last - unit.decode));
    }
    // Just before it leaves, the buffer holds everything that has come by then.
    CheckFullness(std::max(ArrivedBy(unit.decode), end) - removed_, unit.decode, unit.number);
  }
  // Bytes before a stream's first unit leave with it.
  removed_ = std::max(removed_, end);
}

long double StreamBuffer::ArrivalOf(std::int64_t es_offset) const {
  for (const Arrival& arrival : arrivals_) {
    if (es_offset >= arrival.begin && es_offset < arrival.end) {
      return arrival.first_tick + arrival.ticks_per_byte * static_cast<long double>(es_offset - arrival.begin);
    }
  }
  return arrivals_.empty() ? 0 : arrivals_.back().first_tick;
}

std::int64_t StreamBuffer::ArrivedBy(long double tick) const {
  // Arrivals lie one after another in the stream: of those begun by `tick`
  // up to the first that is not, the last has brought the most.
  const auto not_begun = std::find_if(arrivals_.begin(), arrivals_.end(),
                                      [&](const Arrival& arrival) { return arrival.first_tick > tick; });
  if (not_begun == arrivals_.begin()) return removed_;
  const Arrival& arrival = *std::prev(not_begun);
  const long double spread = arrival.ticks_per_byte > 0 ? (tick - arrival.first_tick) / arrival.ticks_per_byte : 0;
  // The first byte is in at first_tick itself, hence the 1: at 0.5 ticks per byte, 3 ticks later
  // gives 6 + 1 = 7 bytes, or the whole arrival if that is shorter.
  const std::int64_t in = std::min<std::int64_t>(arrival.end - arrival.begin, static_cast<std::int64_t>(spread) + 1);
  return std::max(removed_, arrival.begin + in);
}

void StreamBuffer::CheckFullness(std::int64_t held, long double tick, std::int64_t unit) {
  summary_.peak = std::max(summary_.peak, held);
  if (summary_.buffer_size > 0 && held > summary_.buffer_size) {
    report_(ClockFault::kOverflow, unit, std::llround(tick), held - summary_.buffer_size);
  }
}

void StreamBuffer::DropOldArrivals() {
  // An arrival is kept while a queued unit may still ask for its bytes, and the newest one stays
  // for ArrivalOf to fall back on.
  const std::int64_t oldest = units_.empty() ? arrived_ : units_.front().begin;
  while (arrivals_.size() > 1 && arrivals_.front().end <= std::min(oldest, removed_)) arrivals_.pop_front();
}

}  // namespace splicery
