#include "join/join_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "bytes/progress_slice.h"
#include "exact/cut_inputs.h"
#include "exact/exact_lead_in.h"
#include "exact/pack_copy.h"
#include "exact/pack_rewrite.h"
#include "exact/pack_survey.h"
#include "join/join_error.h"
#include "join/joined_packs.h"
#include "join/system_header_bounds.h"
#include "join/time_shift.h"
#include "mpeg/pack_header.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

constexpr std::array<std::uint8_t, 4> kSequenceEndBytes = {0x00, 0x00, 0x01, kSequenceEndCode};
// The closing pack takes the last pack's size up to this size.
constexpr std::size_t kMaxClosingPackSize = 16 * 1024;

// Where the joined stream stands after the segments written so far.
struct JoinClock {
  std::optional<double> video_end;  // after the last picture shown, in 90 kHz ticks
  std::map<std::uint8_t, double> audio_ends;
  std::vector<std::uint8_t> pack_header;  // the last segment's, for the closing pack
  std::size_t pack_size = 0;
  bool mpeg2_packs = false;
  std::uint8_t video_stream_code = kVideoStream0Code;
  DecodeOrder decode_order;
  SystemHeaders system_headers;               // for the first segment's lead-in
  std::vector<std::uint8_t> sequence_header;  // the last segment's, as its stream holds it
};

// Moves the time stamps of each pack as it is copied; its clock moves on the way to the target.
class TimeShiftHook : public CopiedPackHook {
 public:
  TimeShiftHook(TimeShift shift, DecodeOrder& order) : shift_(std::move(shift)), order_(order) {}
  void Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t /*logical*/) override {
    ShiftPackTimes(bytes, with_pack_header, shift_, order_);
    if (with_pack_header) PadSystemHeader(bytes);
  }

 private:
  TimeShift shift_;
  DecodeOrder& order_;
};

std::int64_t Ticks(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Each audio stream moves with the video, so that every pack moves on the
// clock as far as its time stamps and keeps its source's lead; where the
// joined audio ends so far, its next frames take up, less than a frame on.
void RecordAudioEnds(const Survey& survey, std::int64_t video_shift, JoinClock& clock) {
  for (const auto& [code, track] : survey.audio) {
    const std::optional<std::pair<double, double>> kept = KeptAudioTimes(survey, code);
    if (kept) clock.audio_ends[code] = kept->second + static_cast<double>(video_shift);
  }
}

void LogSegment(const JoinPart& part, std::size_t number, EngineHost& host) {
  const PictureRate rate = part.Rate().value_or(PictureRate{0, 0});
  const std::string segment = "[INFO] Segment " + IntegerText(static_cast<std::int64_t>(number)) + ": ";
  host.AppendLogLine(LogKind::Writing, segment + part.name + " pictures " + IntegerText(part.first_shown) + "-" +
                                           IntegerText(part.last_shown) + " (" +
                                           MillisecondTimeText(part.first_shown, rate) + "-" +
                                           MillisecondTimeText(part.last_shown, rate) + ")");
  if (part.refit) host.AppendLogLine(LogKind::Writing, segment + part.refit->Summary());
}

// Each seam the stream's mux rate could not carry in time.
void LogPauses(const std::vector<JoinedPacks::Pause>& pauses, const std::vector<JoinPart>& parts, EngineHost& host) {
  for (const JoinedPacks::Pause& pause : pauses) {
    const PictureRate rate = parts[pause.segment].Rate().value_or(PictureRate{0, 0});
    host.AppendLogLine(LogKind::Writing, "[INFO] Segment " + IntegerText(static_cast<std::int64_t>(pause.segment + 1)) +
                                             ": starts " + IntegerText(pause.pictures) +
                                             (pause.pictures == 1 ? " picture (" : " pictures (") +
                                             MillisecondTimeText(pause.pictures, rate) +
                                             ") late: the mux rate cannot carry its seam sooner");
  }
}

// The encoded pictures put into a pack first, then its times moved.
class ChainedHook : public CopiedPackHook {
 public:
  ChainedHook(CopiedPackHook& first, CopiedPackHook& second) : first_(first), second_(second) {}
  void Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t logical) override {
    first_.Rewrite(bytes, with_pack_header, logical);
    second_.Rewrite(bytes, with_pack_header, logical);
  }

 private:
  CopiedPackHook& first_;
  CopiedPackHook& second_;
};

// Writes one segment; false on a user break.
bool WritePart(const JoinPart& part, std::size_t number, JoinClock& clock, JoinedPacks& output, EngineHost& host) {
  CutInputs cut = InputsOf(*part.source, part.geometry, *part.index, part.plan);
  PlanSurveyEnds(cut);
  // Pictures shown before the I picture the copy starts with come first.
  const double shown_before = (static_cast<double>(part.plan.first_picture) - part.first_shown) * cut.picture_ticks;
  const std::optional<double> copy_start =
      clock.video_end ? std::optional(*clock.video_end + shown_before) : std::nullopt;
  const AudioAlignment alignment{copy_start, clock.audio_ends, part.last_shown};
  cut.alignment = &alignment;
  if (part.leading_pictures) {
    cut.video_skip = {LogicalOffsetOf(part.geometry, part.leading_pictures->first),
                      LogicalOffsetOf(part.geometry, part.leading_pictures->second)};
  }
  if (part.refit) part.refit->PrepareCut(cut);
  const std::optional<Survey> survey = SurveyPacks(cut, host);
  if (!survey) return false;
  if (!survey->video_start_time || cut.picture_ticks <= 0) {
    throw JoinError("Segment " + IntegerText(static_cast<std::int64_t>(number)) +
                    ": its pictures carry no time stamps or rate to join by");
  }
  LogSegment(part, number, host);
  const double first_time = *survey->video_start_time - shown_before;
  const double video_start_out = clock.video_end.value_or(first_time);
  const std::int64_t video_shift = Ticks(video_start_out - first_time);
  // Every stream moves with the video.
  const TimeShift shift{0, part.index->video_stream_code, video_shift, {}};
  RecordAudioEnds(*survey, video_shift, clock);

  const std::optional<PackHeader> header = ParsePackHeader(survey->first_pack_header);
  if (!header)
    throw JoinError("Segment " + IntegerText(static_cast<std::int64_t>(number)) + ": no pack header where it starts");
  const double video_end = video_start_out + (part.last_shown - part.first_shown + 1.0) * cut.picture_ticks;
  output.StartSegment(video_shift, Ticks(video_end), Ticks(cut.picture_ticks));
  const bool first = !clock.video_end;
  std::vector<std::uint8_t> sequence_header =
      SequenceHeaderBytes(cut.source, cut.geometry, cut.index, cut.plan.sequence_header);
  // A later segment under the same sequence header, whose copy brings its
  // own group header, goes on without a lead-in: the pack it would take is
  // the seam's, which has the data of two segments to carry.
  const bool lead_in =
      first || part.refit || cut.plan.gop_header_in_lead_in || sequence_header != clock.sequence_header;
  if (lead_in) {
    for (const std::vector<std::uint8_t>& pack :
         LeadInPackList(cut, *survey, first ? clock.system_headers : SystemHeaders{})) {
      output.Write(pack);
    }
  }
  clock.sequence_header = std::move(sequence_header);
  clock.decode_order.picture_ticks = Ticks(cut.picture_ticks);
  clock.decode_order.segment_start = true;
  // The lead-in's headers lie between the last segment's video and this one's.
  clock.decode_order.seam_size = 0;
  TimeShiftHook hook(shift, clock.decode_order);
  bool done = false;
  if (part.refit) {
    ChainedHook chained(part.refit->Filler(cut, *survey), hook);
    done = CopyCutPacks(cut, *survey, output, host, &chained);
    if (done) part.refit->WriteOwnPacks(cut, *survey, hook, output);
  } else {
    done = CopyCutPacks(cut, *survey, output, host, &hook);
  }

  clock.video_end = video_end;
  clock.pack_header.assign(survey->first_pack_header.begin(),
                           survey->first_pack_header.begin() + static_cast<std::ptrdiff_t>(header->size));
  clock.pack_size = static_cast<std::size_t>(survey->first_pack_size);
  clock.mpeg2_packs = survey->mpeg2_packs;
  clock.video_stream_code = part.index->video_stream_code;
  return done;
}

// The sequence end code in a pack of its own, of the last pack's size with
// the end code that closes every target in its last bytes, where a Video CD
// stream has it.
void WriteClosingPack(const JoinClock& clock, JoinedPacks& output) {
  if (clock.pack_header.empty()) {
    output.Finish({});
    return;
  }
  output.Finish(VideoBytesPack(clock.pack_header, {}, clock.video_stream_code, clock.mpeg2_packs, kSequenceEndBytes,
                               clock.pack_size > kEndCodeBytes.size() && clock.pack_size <= kMaxClosingPackSize
                                   ? clock.pack_size - kEndCodeBytes.size()
                                   : 0));
}

}  // namespace

bool WriteJoinedParts(const std::vector<JoinPart>& parts, TargetOutput& output, EngineHost& host) {
  JoinClock clock;
  // Each source's once, however many segments take it.
  std::vector<SystemHeaders> system_headers;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto same_source = [&](const JoinPart& part) { return part.source == parts[i].source; };
    if (std::none_of(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i), same_source)) {
      system_headers.push_back(SourceSystemHeaders(*parts[i].source, parts[i].geometry));
    }
  }
  clock.system_headers = JoinedSystemHeaders(system_headers);
  JoinedPacks packs(output);
  for (std::size_t i = 0; i < parts.size() && !output.Failed(); ++i) {
    ProgressSlice progress(host, i, parts.size());
    if (!WritePart(parts[i], i + 1, clock, packs, progress)) {
      // What was made before the break reaches the target, which its ending closes.
      packs.Finish({});
      return false;
    }
  }
  WriteClosingPack(clock, packs);
  LogPauses(packs.Pauses(), parts, host);
  std::int64_t pictures = 0;
  std::int64_t timeline = 0;
  for (const JoinPart& part : parts) {
    pictures += part.shown_pictures;
    timeline += part.last_shown - part.first_shown + 1;
  }
  const PictureRate rate = parts.empty() ? PictureRate{0, 0} : parts.front().Rate().value_or(PictureRate{0, 0});
  host.AppendLogLine(LogKind::Writing, "[INFO] Joined " + IntegerText(static_cast<std::int64_t>(parts.size())) +
                                           " segments: " + IntegerText(pictures) + " pictures (" +
                                           MillisecondTimeText(timeline, rate) + ")");
  return true;
}

}  // namespace splicery
