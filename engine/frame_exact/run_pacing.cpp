#include "frame_exact/run_pacing.h"

#include <algorithm>

namespace splicery {

namespace {

// Follows which pictures have come whole, each by its decoding time.
class WholePictures {
 public:
  explicit WholePictures(const RunSchedule& schedule) : schedule_(schedule) {}
  // The bytes of a picture that `arrived` bytes complete at `tick` that
  // had not come by its decoding time, when it is late: at least those
  // before `arrived` less `before`, which came at `tick`. 0 when all are in time.
  std::int64_t Late(std::int64_t before, std::int64_t arrived, double tick) {
    for (; next_ < schedule_.starts.size() && schedule_.EndOf(next_) <= arrived; ++next_) {
      if (tick > schedule_.decodes[next_]) return schedule_.EndOf(next_) - before;
    }
    return 0;
  }

 private:
  const RunSchedule& schedule_;
  std::size_t next_ = 0;
};

// The video of the copy from `window[resume]` on as the source has it,
// until the window ends: 0 when the buffer holds it and each picture comes
// whole in time, else the most bytes too many at any time.
std::int64_t KeptExcess(const RunSchedule& schedule, std::span<const RunSlot> window, std::size_t resume,
                        WholePictures& whole) {
  std::int64_t excess = 0;
  for (std::size_t k = resume; k < window.size(); ++k) {
    const RunSlot& slot = window[k];
    if (!slot.Kept()) continue;
    const std::int64_t arrived = schedule.run_size + slot.kept_to;
    const std::int64_t held = arrived - std::min(arrived, schedule.DecodedBy(slot.tick));
    excess = std::max(
        {excess, held - schedule.bound, whole.Late(arrived - (slot.kept_to - slot.kept_from), arrived, slot.end_tick)});
  }
  return excess;
}

// The run and the copy's video up to `window[resume]` (all of it at the
// window's end), each slot taking what the buffer has room for.
Paced PaceUpTo(const RunSchedule& schedule, std::span<const RunSlot> before, std::span<const RunSlot> window,
               std::size_t resume) {
  RunPlacement placement;
  placement.relaid = resume < window.size() ? window[resume].kept_from : 0;
  if (resume < window.size()) placement.resumes = window[resume].packet;
  const std::int64_t total = schedule.run_size + placement.relaid;
  std::int64_t placed = 0;
  WholePictures whole(schedule);
  // The bytes too many once a picture comes late.
  const auto take = [&](const RunSlot& slot) -> std::int64_t {
    const std::int64_t held = placed - std::min(placed, schedule.DecodedBy(slot.tick));
    const std::int64_t bytes = std::max<std::int64_t>(0, std::min({slot.room, total - placed, schedule.bound - held}));
    if (bytes == 0 && !slot.Kept()) return 0;
    if (placement.takes.empty()) placement.first_pack = slot.pack;
    placement.takes.push_back({slot.packet, slot.size, bytes});
    placement.end = slot.packet + slot.size;
    placed += bytes;
    return whole.Late(placed - bytes, placed, slot.end_tick);
  };
  for (const RunSlot& slot : before) {
    if (const std::int64_t late = take(slot)) return {std::nullopt, late};
  }
  for (std::size_t k = 0; k < resume && k < window.size(); ++k) {
    if (const std::int64_t late = take(window[k])) return {std::nullopt, late};
  }
  // Each run that much shorter would at least.
  const std::int64_t excess = std::max(total - placed, KeptExcess(schedule, window, resume, whole));
  if (excess > 0) return {std::nullopt, excess};
  return {std::move(placement), 0};
}

// The slot after `from` that carries the copy's video, or the window's end.
std::size_t NextKept(std::span<const RunSlot> window, std::size_t from) {
  const auto kept = std::find_if(window.begin() + static_cast<std::ptrdiff_t>(from), window.end(),
                                 [](const RunSlot& slot) { return slot.Kept(); });
  return static_cast<std::size_t>(kept - window.begin());
}

}  // namespace

std::int64_t RunSchedule::EndOf(std::size_t picture) const {
  return picture + 1 < starts.size() ? starts[picture + 1] : end;
}

std::int64_t RunSchedule::DecodedBy(double tick) const {
  // Decoding times rise in coded order.
  const auto decoded =
      static_cast<std::size_t>(std::upper_bound(decodes.begin(), decodes.end(), tick) - decodes.begin());
  return decoded == 0 ? 0 : EndOf(decoded - 1);
}

Paced PaceRun(const RunSchedule& schedule, std::span<const RunSlot> before, std::span<const RunSlot> window,
              bool relay) {
  std::size_t resume = NextKept(window, 0);
  Paced best = PaceUpTo(schedule, before, window, resume);
  while (relay && !best.placement && resume < window.size()) {
    resume = NextKept(window, resume + 1);
    if (resume == window.size()) break;
    Paced paced = PaceUpTo(schedule, before, window, resume);
    if (paced.placement || paced.excess < best.excess) best = std::move(paced);
  }
  return best;
}

}  // namespace splicery
