#include "frame_exact/frame_exact_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "bytes/quiet_host.h"
#include "exact/cut_inputs.h"
#include "exact/exact_cut.h"
#include "exact/exact_cut_error.h"
#include "exact/exact_lead_in.h"
#include "exact/pack_survey.h"
#include "faithful/facts_geometry.h"
#include "frame_exact/buffer_fit.h"
#include "frame_exact/copy_part.h"
#include "frame_exact/encoded_runs.h"
#include "frame_exact/run_filler.h"
#include "frame_exact/video_room.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"
#include "output/target_output.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

std::string RunText(PictureRun run) {
  return run.first == run.last ? IntegerText(run.first) : IntegerText(run.first) + "-" + IntegerText(run.last);
}

void LogCut(const FrameExactPlan& plan, PictureRate rate, EngineHost& host) {
  std::string encoded;
  for (const std::optional<PictureRun>& run : {plan.head, plan.tail}) {
    if (run) encoded += (encoded.empty() ? "" : " and ") + RunText(*run);
  }
  host.AppendLogLine(LogKind::Writing, "[INFO] Frame-exact cut: pictures " + IntegerText(plan.start) + "-" +
                                           IntegerText(plan.end) + " (" + MillisecondTimeText(plan.start, rate) + "-" +
                                           MillisecondTimeText(plan.end, rate) + "); re-encoded " +
                                           (encoded.empty() ? "nothing" : encoded) + ", copied " +
                                           (plan.copy ? RunText(*plan.copy) : "nothing"));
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

// The inputs of the copy of a part, with the audio that plays with all the pictures.
CutInputs InputsOfPart(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                       const FrameExactPlan& plan, const CopyPart& part) {
  CutInputs cut = InputsOf(source, geometry, index, part.plan);
  if (part.skip) {
    cut.video_skip = {LogicalOffsetOf(geometry, part.skip->first), LogicalOffsetOf(geometry, part.skip->second)};
  }
  cut.audio_pictures = {plan.start, plan.end};
  return cut;
}

// Where the copy must start for the run before it to find room; none when it cannot.
std::optional<std::int64_t> HeadFrom(const CutInputs& cut, const CopyPart& part, const EncodedRuns& runs) {
  if (runs.head.bytes.empty()) return std::numeric_limits<std::int64_t>::max();
  return HeadRoomStart(cut, part, runs.head.bytes.size());
}

// What is copied and what encoded again: the runs widened until each fits
// the buffer and the room before the copy.
struct Prepared {
  FrameExactPlan plan;
  CopyPart part;
  EncodedRuns runs;
  std::int64_t head_from = 0;
};

Prepared Prepare(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                 FrameExactPlan plan, ReencodeFunction reencode) {
  for (;;) {
    CopyPart part = CopyPartOf(source, geometry, index, plan);
    std::variant<EncodedRuns, Misfit> encoded = EncodeRuns(source, geometry, index, plan, part, reencode);
    if (const Misfit* misfit = std::get_if<Misfit>(&encoded)) {
      plan = WiderRuns(index, plan, *misfit);
      continue;
    }
    EncodedRuns& runs = std::get<EncodedRuns>(encoded);
    const std::optional<std::int64_t> head_from =
        HeadFrom(InputsOfPart(source, geometry, index, plan, part), part, runs);
    if (!head_from) {
      plan = WiderRuns(index, plan, Misfit::Head);
      continue;
    }
    return {plan, std::move(part), std::move(runs), *head_from};
  }
}

// Sets where the copy starts and ends so that the runs find room; tells
// where their packets lie.
FillLayout PlaceRuns(const Prepared& prepared, CutInputs& cut) {
  const CopyPart& part = prepared.part;
  FillLayout layout;
  if (!prepared.runs.head.bytes.empty()) {
    cut.copy_from_at_most = prepared.head_from;
    cut.lookback_pack = std::min(cut.lookback_pack, prepared.head_from);
    layout.head_before = RoomBeforeVideo(cut, prepared.head_from).video_start_packet;
  }
  if (!prepared.runs.tail.bytes.empty()) {
    const std::int64_t free_from = part.copies_video ? cut.video_end.value_or(cut.video_start) : cut.video_start;
    const RoomAfter room =
        RoomAfterVideo(cut, LogicalOffsetOf(cut.geometry, TailSearchFrom(part, cut.index)), free_from,
                       static_cast<std::int64_t>(prepared.runs.tail.bytes.size()));
    cut.copy_to_at_least = room.end;
    // With nothing copied, the run takes any padding from the copy's start on.
    layout.tail_from = part.copies_video ? room.video_end_packet : std::numeric_limits<std::int64_t>::min();
  }
  layout.buffer_field = VideoBufferField(cut, LogicalOffsetOf(cut.geometry, part.plan.first_pack));
  return layout;
}

// Packs of the copy's last pack's form after it, for what of the run after
// the copy its padding had no room for.
void WriteOwnPacks(const RunFiller& filler, const Survey& survey, std::uint8_t video_code, TargetOutput& output) {
  std::span<const std::uint8_t> left = filler.TailLeft();
  std::vector<std::uint8_t> header = filler.LastPackHeader();
  const std::optional<PackHeader> parsed = ParsePackHeader(header);
  if (left.empty() || !parsed) return;
  const auto size = static_cast<std::size_t>(std::max<std::int64_t>(survey.first_pack_size, 2048));
  PacketFields fields;
  fields.mpeg2 = survey.mpeg2_packs;
  const std::size_t room = size - header.size() - kPacketHeaderSize - PacketFieldsSize(fields);
  const std::int64_t rate = PackMuxRate(header, *parsed);
  const std::int64_t step =
      rate > 0 ? (static_cast<std::int64_t>(size) * static_cast<std::int64_t>(kTicksPerSecond) + rate - 1) / rate : 1;
  std::uint64_t clock = parsed->scr;
  while (!left.empty() && !output.Failed()) {
    clock += static_cast<std::uint64_t>(step);
    SetPackClockReference(header, *parsed, clock);
    const std::span<const std::uint8_t> piece = left.first(std::min(room, left.size()));
    output.Write(VideoBytesPack(header, {}, video_code, survey.mpeg2_packs, piece, size));
    left = left.subspan(piece.size());
  }
}

// The survey, the log line, the lead-in, the copy with the runs in it. False on a user break.
bool WriteRuns(Prepared& prepared, CutInputs& cut, TargetOutput& output, EngineHost& host) {
  const CopyPart& part = prepared.part;
  EncodedRuns& runs = prepared.runs;
  FillLayout layout = PlaceRuns(prepared, cut);
  layout.video_stream_code = cut.index.video_stream_code;
  layout.raw_sectors = cut.geometry.raw_sectors;
  const std::optional<Survey> survey = SurveyPacks(cut, host);
  if (!survey) return false;
  layout.mpeg2 = survey->mpeg2_packs;
  const RunTimes times{survey->video_start_time, part.plan.first_picture, cut.picture_ticks};
  FirstCopiedPatch patch = std::move(runs.first_copied);
  if (runs.moves_first_copied && part.copies_video) {
    if (const std::optional<std::uint64_t> shown = times.Shown(part.plan.first_picture)) {
      patch.dts = *shown - static_cast<std::uint64_t>(std::llround(cut.picture_ticks));
    }
  }
  LogCut(prepared.plan, cut.rate.value_or(PictureRate{0, 0}), host);
  RunFiller filler(std::move(layout), std::move(runs.head), std::move(runs.tail), times, std::move(patch));
  output.Write(LeadInPack(cut, *survey));
  if (!CopyCutPacks(cut, *survey, output, host, &filler)) return false;
  WriteOwnPacks(filler, *survey, cut.index.video_stream_code, output);
  return true;
}

}  // namespace

EngineStatus WriteFrameExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                                const CutRequest& request, const PictureIndex* index, ReencodeFunction reencode,
                                EngineHost& host) {
  const RequestedPictures asked = RequestedPicturesOf(request);
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  if (!output) return RefuseForMemory(source, target, host);
  const auto finish = [&](bool user_break) { return FinishWrite(*output, source, target, host, user_break); };

  host.FocusBreakControl();
  std::optional<PictureIndex> built;
  if (index == nullptr) {
    built = IndexForExactCut(*source, facts, host);
    if (!built) return finish(true);
    index = &*built;
  }
  const ExactCutPlan checked = PlanForPictures(*index, asked.start, asked.end, host);
  const StreamGeometry geometry = GeometryOf(facts);
  Prepared prepared =
      Prepare(*source, geometry, *index, PlanFrameExact(*index, asked.start, checked.last_picture), reencode);
  CutInputs cut = InputsOfPart(*source, geometry, *index, prepared.plan, prepared.part);
  PlanSurveyEnds(cut);
  bool done = false;
  try {
    done = WriteRuns(prepared, cut, *output, host);
  } catch (const ExactCutError&) {
    // What was written still ends as a stream does.
    output->Write(kEndCodeBytes);
    output->Flush();
    throw;
  }
  return finish(!done);
}

}  // namespace splicery
