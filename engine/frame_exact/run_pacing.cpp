#include "frame_exact/run_pacing.h"

#include <algorithm>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// What the model's whole-packet steps may miss: the buffer is kept this far below its bound.
constexpr std::int64_t kMarginBytes = 512;

}  // namespace

std::int64_t RunSchedule::DecodedBy(double tick) const {
  const auto whole = static_cast<std::size_t>(
      std::count_if(decodes.begin(), decodes.end(), [&](double decode) { return decode <= tick; }));
  if (whole == 0) return 0;
  return whole < starts.size() ? starts[whole] : size;
}

std::optional<RunSchedule> ScheduleOf(const EncodedRun& run, std::optional<std::uint64_t> kept_pts,
                                      std::uint32_t first_copied, double picture_ticks, std::int64_t bound) {
  if (!kept_pts || run.pictures.empty() || bound <= kMarginBytes) return std::nullopt;
  RunSchedule schedule;
  schedule.size = static_cast<std::int64_t>(run.bytes.size());
  schedule.bound = bound - kMarginBytes;
  for (const auto& [offset, picture] : run.pictures) {
    schedule.starts.push_back(static_cast<std::int64_t>(offset));
    schedule.decodes.push_back(static_cast<double>(*kept_pts) +
                               (static_cast<double>(picture) - static_cast<double>(first_copied) - 1.0) *
                                   picture_ticks);
  }
  return schedule;
}

std::optional<RunPlacement> PaceRun(const RunSchedule& schedule, const std::vector<RunSlot>& slots,
                                    const std::vector<KeptArrival>& kept) {
  RunPlacement placement;
  std::int64_t placed = 0;
  std::size_t picture = 0;  // the first picture not yet whole
  for (const RunSlot& slot : slots) {
    if (placed >= schedule.size) break;
    const std::int64_t free = schedule.bound - (placed - schedule.DecodedBy(slot.tick));
    const std::int64_t take = std::min({slot.room, schedule.size - placed, free});
    if (take <= 0) continue;
    if (placement.takes.empty()) placement.first_pack = slot.pack;
    placement.takes.emplace_back(slot.packet, take);
    placed += take;
    for (; picture < schedule.starts.size(); ++picture) {
      const std::int64_t end = picture + 1 < schedule.starts.size() ? schedule.starts[picture + 1] : schedule.size;
      if (end > placed) break;
      if (slot.end_tick > schedule.decodes[picture]) return std::nullopt;
    }
  }
  if (placed < schedule.size) return std::nullopt;
  for (const KeptArrival& arrival : kept) {
    if (schedule.size - schedule.DecodedBy(arrival.tick) + arrival.bytes > schedule.bound) return std::nullopt;
  }
  return placement;
}

}  // namespace splicery
