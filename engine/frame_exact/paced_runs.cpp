#include "frame_exact/paced_runs.h"

#include <algorithm>
#include <span>

#include "frame_exact/run_room.h"
#include "frame_exact/video_room.h"

namespace splicery {

namespace {

// What the model's whole-packet steps may miss: the buffer is kept this far below its bound.
constexpr std::int64_t kMarginBytes = 512;

std::int64_t BufferBound(const CutInputs& cut, const CopyPart& part) {
  const std::int64_t bound = VideoBufferBound(cut, 0);
  return bound > 0 ? bound : VideoBufferBound(cut, LogicalOffsetOf(cut.geometry, part.plan.first_pack));
}

// The run's pictures are decoded a period apart in coded order, the first a
// period before it is shown; the copy's as the room found.
RunSchedule ScheduleOf(const EncodedRun& run, const RunRoom& room, const CutInputs& cut, std::int64_t bound) {
  RunSchedule schedule;
  schedule.run_size = static_cast<std::int64_t>(run.bytes.size());
  schedule.bound = bound - kMarginBytes;
  const double first = cut.plan.first_picture;
  const auto add = [&](std::int64_t start, double decode) {
    schedule.starts.push_back(start);
    schedule.decodes.push_back(schedule.decodes.empty() ? decode : std::max(decode, schedule.decodes.back()));
  };
  for (std::size_t coded = 0; coded < run.pictures.size(); ++coded) {
    const double number = run.pictures.front().second + static_cast<double>(coded);
    add(static_cast<std::int64_t>(run.pictures[coded].first),
        *room.first_shown + (number - first - 1) * cut.picture_ticks);
  }
  for (const KeptPicture& picture : room.pictures) add(schedule.run_size + picture.offset, picture.decode);
  schedule.end = schedule.run_size + static_cast<std::int64_t>(room.kept.size());
  return schedule;
}

// The slots from the pack at `from` on.
std::span<const RunSlot> SlotsFrom(const std::vector<RunSlot>& slots, std::int64_t from) {
  const auto first = std::find_if(slots.begin(), slots.end(), [&](const RunSlot& slot) { return slot.pack >= from; });
  return {first, slots.end()};
}

// The run with the first `relaid` bytes of the copy's video after it, the
// first copied picture as the run leaves it.
EncodedRun WithRelaid(const EncodedRuns& runs, const RunRoom& room, std::int64_t relaid, std::uint32_t first_copied) {
  EncodedRun run = runs.head;
  const std::size_t base = run.bytes.size();
  run.bytes.insert(run.bytes.end(), room.kept.begin(), room.kept.begin() + relaid);
  const FirstCopiedPatch& patch = runs.first_copied;
  for (std::size_t k = 0; k < patch.header.size(); ++k) {
    const std::int64_t at = patch.es_offset + static_cast<std::int64_t>(k);
    if (at < relaid) run.bytes[base + static_cast<std::size_t>(at)] = patch.header[k];
  }
  for (const KeptPicture& picture : room.pictures) {
    if (picture.offset >= relaid) break;
    const std::size_t offset = base + static_cast<std::size_t>(picture.offset);
    // The first copied picture is stamped as the run's pictures are: shown at its time, decoded a period before.
    if (picture.number == first_copied) {
      run.pictures.emplace_back(offset, picture.number);
    } else {
      run.relaid.push_back({offset, picture.pts, picture.dts});
    }
  }
  return run;
}

}  // namespace

std::variant<PacedHead, PaceMiss> PaceHead(const CutInputs& cut, const CopyPart& part, const EncodedRuns& runs) {
  const std::vector<std::int64_t> froms = GroupPacksBefore(cut, part);
  const std::int64_t bound = BufferBound(cut, part);
  if (froms.empty() || bound <= kMarginBytes || runs.head.pictures.empty()) return PaceMiss{};
  const RunRoom room = ReadRunRoom(cut, froms.back(), part.plan.first_picture, true);
  if (!room.first_shown) return PaceMiss{};
  const RunSchedule schedule = ScheduleOf(runs.head, room, cut, bound);
  PaceMiss miss;
  // The copy's video laid again only where it must be.
  for (const bool relay : {false, true}) {
    for (const std::int64_t from : froms) {
      Paced paced = PaceRun(schedule, SlotsFrom(room.before, from), room.window, relay);
      if (!paced.placement) {
        miss.excess = std::min(miss.excess, paced.excess);
        continue;
      }
      RunPlacement& placed = *paced.placement;
      HeadRoom head{placed.first_pack, placed.resumes.value_or(room.video_start_packet), std::move(placed.takes),
                    placed.relaid};
      return PacedHead{std::move(head), WithRelaid(runs, room, placed.relaid, part.plan.first_picture)};
    }
  }
  return miss;
}

std::variant<WholeRoom, PaceMiss> PaceWhole(const CutInputs& cut, const CopyPart& part, const EncodedRun& run) {
  std::vector<std::int64_t> froms = {LogicalOffsetOf(cut.geometry, part.plan.first_pack)};
  const std::vector<std::int64_t> before = GroupPacksBefore(cut, part);
  froms.insert(froms.end(), before.begin(), before.end());
  const std::int64_t bound = BufferBound(cut, part);
  if (bound <= kMarginBytes || run.pictures.empty()) return PaceMiss{};
  const auto last_shown = std::max_element(run.pictures.begin(), run.pictures.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  const RunRoom room = ReadRunRoom(cut, froms.back(), last_shown->second, false);
  if (!room.first_shown) return PaceMiss{};
  const RunSchedule schedule = ScheduleOf(run, room, cut, bound);
  PaceMiss miss;
  for (const std::int64_t from : froms) {
    Paced paced = PaceRun(schedule, SlotsFrom(room.before, from), room.window, false);
    if (paced.placement)
      return WholeRoom{paced.placement->first_pack, paced.placement->end, std::move(paced.placement->takes)};
    miss.excess = std::min(miss.excess, paced.excess);
  }
  return miss;
}

}  // namespace splicery
