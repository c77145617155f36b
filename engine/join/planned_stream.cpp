#include "join/planned_stream.h"

#include <algorithm>

namespace splicery {

void PlannedStream::Packet(std::span<const std::uint8_t> payload, std::optional<std::uint64_t> pts,
                           std::optional<std::uint64_t> dts) {
  for (const TimedUnit& unit : clock_.Packet(payload, pts, dts)) {
    if (!unit.ends_sequence) units_.push_back({unit.es_offset, unit.decode});
  }
}

std::optional<long double> PlannedStream::LatestClock(const Arrival& arrival) const {
  // The units from the one the first byte belongs to on, as far as the bytes go.
  auto unit = std::upper_bound(units_.begin(), units_.end(), arrival.begin,
                               [](std::int64_t offset, const Unit& u) { return offset < u.es_offset; });
  if (unit == units_.begin()) return std::nullopt;
  std::optional<long double> latest;
  for (--unit; unit != units_.end() && unit->es_offset < arrival.end; ++unit) {
    const auto next = std::next(unit);
    const std::int64_t last_byte = std::min(arrival.end, next == units_.end() ? arrival.end : next->es_offset) - 1;
    const long double clock =
        unit->decode - arrival.first - static_cast<long double>(last_byte - arrival.begin) * arrival.per_byte;
    latest = latest ? std::min(*latest, clock) : clock;
  }
  return latest;
}

std::optional<long double> PlannedStream::SoonestClock(const Arrival& arrival) const {
  if (buffer_size_ <= 0 || units_.empty()) return std::nullopt;
  const long double span = static_cast<long double>(arrival.end - 1 - arrival.begin) * arrival.per_byte;
  // When the last byte is in, the units that start before `end - size` have left.
  const auto first_kept = std::lower_bound(units_.begin(), units_.end(), arrival.end - buffer_size_,
                                           [](const Unit& u, std::int64_t offset) { return u.es_offset < offset; });
  std::optional<long double> soonest;
  if (first_kept != units_.begin()) soonest = std::prev(first_kept)->decode - arrival.first - span;
  // Just before a unit leaves while the bytes come, it still counts with what has come by then.
  for (int round = 0; round < 4; ++round) {
    const long double from = soonest.value_or(-1e30L) + arrival.first;
    bool moved = false;
    for (auto unit = std::lower_bound(units_.begin(), units_.end(), from,
                                      [](const Unit&u, long double tick) { return u.decode < tick; });
         unit != units_.end() && unit->decode <= from + span; ++unit) {
      const std::int64_t room = buffer_size_ + unit->es_offset - arrival.begin - 1;
      const long double needed =
          room < 0 ? unit->decode + 1 : unit->decode - static_cast<long double>(room) * arrival.per_byte;
      if (needed > from) {
        soonest = needed - arrival.first;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return soonest;
}

void PlannedStream::Forget(std::int64_t es_offset) {
  // The unit a later byte may belong to stays, and so do those the buffer may still hold.
  const std::int64_t keep_from = es_offset - buffer_size_;
  while (units_.size() > 1 && units_[1].es_offset < keep_from) units_.pop_front();
}

}  // namespace splicery
