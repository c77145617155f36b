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

// The pack holding the first video byte of the copy's end, or where to look for it.
std::int64_t TailSearchFrom(const CopyPart& part, const PictureIndex& index) {
  return part.last_copied ? index.pictures[*part.last_copied].CutStart() : part.plan.first_pack;
}

// Sets where the copy starts and ends so that the runs find room; tells
// where their packets lie.
FillLayout PlaceRuns(const CopyPart& part, const EncodedRuns& runs, CutInputs& cut) {
  FillLayout layout;
  layout.head_before = std::numeric_limits<std::int64_t>::min();
  layout.tail_from = std::numeric_limits<std::int64_t>::min();
  if (!runs.head.bytes.empty()) {
    const std::optional<std::int64_t> from = HeadRoomStart(cut, part, runs.head.bytes.size());
    if (!from) {
      throw ExactCutError("Frame-exact cut: no room for the re-encoded pictures before picture " +
                          IntegerText(part.plan.first_picture));
    }
    cut.copy_from_at_most = *from;
    cut.lookback_pack = std::min(cut.lookback_pack, *from);
    layout.head_before = RoomBeforeVideo(cut, *from).video_start_packet;
  }
  if (!runs.tail.bytes.empty()) {
    const std::int64_t free_from = part.copies_video ? cut.video_end.value_or(cut.video_start) : cut.video_start;
    const RoomAfter room =
        RoomAfterVideo(cut, LogicalOffsetOf(cut.geometry, TailSearchFrom(part, cut.index)), free_from,
                       static_cast<std::int64_t>(runs.tail.bytes.size()));
    cut.copy_to_at_least = room.end;
    if (part.copies_video) layout.tail_from = room.video_end_packet;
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
bool WriteRuns(const FrameExactPlan& plan, const CopyPart& part, EncodedRuns runs, CutInputs& cut,
               TargetOutput& output, EngineHost& host) {
  FillLayout layout = PlaceRuns(part, runs, cut);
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
  LogCut(plan, cut.rate.value_or(PictureRate{0, 0}), host);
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
  const FrameExactPlan plan = PlanFrameExact(*index, asked.start, checked.last_picture);
  const StreamGeometry geometry = GeometryOf(facts);
  const CopyPart part = CopyPartOf(*source, geometry, *index, plan);
  EncodedRuns runs = EncodeRuns(*source, geometry, *index, plan, part, reencode);
  CutInputs cut = InputsOf(*source, geometry, *index, part.plan);
  if (part.skip) cut.video_skip = {LogicalOffsetOf(geometry, part.skip->first), LogicalOffsetOf(geometry, part.skip->second)};
  cut.audio_pictures = {plan.start, plan.end};
  PlanSurveyEnds(cut);
  return finish(!WriteRuns(plan, part, std::move(runs), cut, *output, host));
}

}  // namespace splicery
