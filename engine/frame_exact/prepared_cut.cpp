#include "frame_exact/prepared_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "exact/exact_lead_in.h"
#include "frame_exact/video_room.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/system_header.h"
#include "numbers/number_text.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// How full the buffer is when a run before the copy starts, tried in turn
// until the run finds room in time and leaves the buffer room for the copy.
constexpr std::array<double, 5> kHeadFullness = {kStartFullness, 0.7, 0.5, 0.35, 0.2};

std::string RunText(PictureRun run) {
  return run.first == run.last ? IntegerText(run.first) : IntegerText(run.first) + "-" + IntegerText(run.last);
}

// A run too short to fit the buffer where it meets the copy takes in the
// copy's next group of pictures at the start, or its last anchor's pictures at the end.
FrameExactPlan WiderRuns(const PictureIndex& index, const FrameExactPlan& plan, Misfit misfit) {
  if (misfit == Misfit::Head) return PlanFrameExact(index, plan.start, plan.end, plan.copy->first + 1, plan.copy->last);
  if (plan.copy->last == plan.copy->first) return PlanFrameExact(index, plan.start, plan.end, plan.end + 1);
  return PlanFrameExact(index, plan.start, plan.end, plan.copy->first, plan.copy->last - 1);
}

// The pack holding the first video byte of the copy's end, or where to look for it.
std::int64_t TailSearchFrom(const CopyPart& part, const PictureIndex& index) {
  return part.last_copied ? index.pictures[*part.last_copied].CutStart() : part.plan.first_pack;
}

// Where the copy must start for the run before it to find room, and which
// packets take it; none when it cannot. Paced by the video buffer where the
// pictures' delays and stamps tell when they may come; otherwise from the
// first padding packet on.
std::optional<HeadRoom> HeadFrom(const CutInputs& cut, const CopyPart& part, const EncodedRuns& runs) {
  const EncodedRun& run = runs.head;
  if (run.bytes.empty()) return HeadRoom{};
  std::int64_t bound = VideoBufferBound(cut, 0);
  if (bound == 0) bound = VideoBufferBound(cut, LogicalOffsetOf(cut.geometry, part.plan.first_pack));
  return HeadRoomStart(cut, part, [&](const RoomBefore& room) -> std::optional<RunPlacement> {
    const std::optional<RunSchedule> schedule =
        bound > 0 ? ScheduleOf(run, room.kept_pts, part.plan.first_picture, cut.picture_ticks, bound) : std::nullopt;
    if (schedule) return PaceRun(*schedule, room.slots, room.kept);
    if (room.room < static_cast<std::int64_t>(run.bytes.size())) return std::nullopt;
    return RunPlacement{};
  });
}

}  // namespace

CutInputs FrameExactInputs(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                           const PreparedCut& prepared) {
  CutInputs cut = InputsOf(source, geometry, index, prepared.part.plan);
  TakeFrameExactRanges(prepared, cut);
  return cut;
}

void TakeFrameExactRanges(const PreparedCut& prepared, CutInputs& cut) {
  const std::optional<std::pair<std::int64_t, std::int64_t>>& skip = prepared.part.skip;
  cut.video_skip = std::nullopt;
  if (skip) cut.video_skip = {LogicalOffsetOf(cut.geometry, skip->first), LogicalOffsetOf(cut.geometry, skip->second)};
  cut.audio_pictures = {prepared.plan.start, prepared.plan.end};
}

std::optional<PreparedCut> PrepareFrameExact(const ByteSource& source, const StreamGeometry& geometry,
                                             const PictureIndex& index, FrameExactPlan plan, ReencodeFunction reencode,
                                             EngineHost& host) {
  const auto stopped = [&host] { return TakeUserBreak(host); };
  std::size_t fullness = 0;
  for (;;) {
    CopyPart part = CopyPartOf(source, geometry, index, plan);
    std::variant<EncodedRuns, Misfit> encoded;
    try {
      encoded = EncodeRuns(source, geometry, index, plan, part, reencode, stopped, kHeadFullness[fullness]);
    } catch (const EncodingStopped&) {
      return std::nullopt;
    }
    if (const Misfit* misfit = std::get_if<Misfit>(&encoded)) {
      plan = WiderRuns(index, plan, *misfit);
      fullness = 0;
      continue;
    }
    EncodedRuns& runs = std::get<EncodedRuns>(encoded);
    PreparedCut prepared{plan, std::move(part), std::move(runs), {}};
    const std::optional<HeadRoom> head_room =
        HeadFrom(FrameExactInputs(source, geometry, index, prepared), prepared.part, prepared.runs);
    if (!head_room) {
      // A run started with a buffer less full is smaller; failing that, a longer one.
      if (++fullness < kHeadFullness.size()) continue;
      plan = WiderRuns(index, plan, Misfit::Head);
      fullness = 0;
      continue;
    }
    prepared.head_room = *head_room;
    return prepared;
  }
}

FillLayout PlaceRuns(const PreparedCut& prepared, CutInputs& cut) {
  const CopyPart& part = prepared.part;
  FillLayout layout;
  if (!prepared.runs.head.bytes.empty()) {
    cut.copy_from_at_most = prepared.head_room.from;
    cut.lookback_pack = std::min(cut.lookback_pack, prepared.head_room.from);
    layout.head_before = prepared.head_room.video_start_packet;
    layout.head_takes = prepared.head_room.takes;
  }
  if (!prepared.runs.tail.bytes.empty()) {
    const std::int64_t free_from = part.copies_video ? cut.video_end.value_or(cut.video_start) : cut.video_start;
    const RoomAfter room = RoomAfterVideo(cut, LogicalOffsetOf(cut.geometry, TailSearchFrom(part, cut.index)),
                                          free_from, static_cast<std::int64_t>(prepared.runs.tail.bytes.size()));
    cut.copy_to_at_least = room.end;
    // With nothing copied, the run takes any padding from the copy's start on.
    layout.tail_from = part.copies_video ? room.video_end_packet : std::numeric_limits<std::int64_t>::min();
  }
  layout.buffer_field = VideoBufferField(cut, LogicalOffsetOf(cut.geometry, part.plan.first_pack));
  layout.video_stream_code = cut.index.video_stream_code;
  layout.raw_sectors = cut.geometry.raw_sectors;
  return layout;
}

RunFiller MakeRunFiller(PreparedCut& prepared, FillLayout layout, const CutInputs& cut, const Survey& survey) {
  const CopyPart& part = prepared.part;
  EncodedRuns& runs = prepared.runs;
  layout.mpeg2 = survey.mpeg2_packs;
  const RunTimes times{survey.video_start_time, part.plan.first_picture, cut.picture_ticks};
  FirstCopiedPatch patch = std::move(runs.first_copied);
  if (runs.moves_first_copied && part.copies_video) {
    if (const std::optional<std::uint64_t> shown = times.Shown(part.plan.first_picture)) {
      patch.dts = *shown - static_cast<std::uint64_t>(std::llround(cut.picture_ticks));
    }
  }
  return RunFiller(std::move(layout), std::move(runs.head), std::move(runs.tail), times, std::move(patch));
}

std::string RunsText(const FrameExactPlan& plan) {
  std::string encoded;
  for (const std::optional<PictureRun>& run : {plan.head, plan.tail}) {
    if (run) encoded += (encoded.empty() ? "" : " and ") + RunText(*run);
  }
  return "re-encoded " + (encoded.empty() ? std::string("nothing") : encoded) + ", copied " +
         (plan.copy ? RunText(*plan.copy) : std::string("nothing"));
}

void WriteOwnPacks(const RunFiller& filler, const Survey& survey, std::uint8_t video_code, PackSink& output,
                   CopiedPackHook* after) {
  std::span<const std::uint8_t> left = filler.TailLeft();
  std::vector<std::uint8_t> header = filler.LastPackHeader();
  const std::optional<PackHeader> parsed = ParsePackHeader(header);
  if (left.empty() || !parsed) return;
  const auto size = static_cast<std::size_t>(std::max<std::int64_t>(survey.first_pack_size, 2048));
  PacketFields fields;
  fields.mpeg2 = survey.mpeg2_packs;
  const std::size_t room = size - header.size() - kPacketHeaderSize - PacketFieldsSize(fields);
  const std::int64_t step = PackTicks(static_cast<std::int64_t>(size), PackMuxRate(header, *parsed));
  std::uint64_t clock = parsed->scr;
  while (!left.empty() && !output.Failed()) {
    clock += static_cast<std::uint64_t>(step);
    SetPackClockReference(header, *parsed, clock);
    const std::span<const std::uint8_t> piece = left.first(std::min(room, left.size()));
    std::vector<std::uint8_t> pack = VideoBytesPack(header, {}, video_code, survey.mpeg2_packs, piece, size);
    if (after != nullptr) after->Rewrite(pack, true, 0);
    output.Write(pack);
    left = left.subspan(piece.size());
  }
}

}  // namespace splicery
