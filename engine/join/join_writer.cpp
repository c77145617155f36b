#include "join/join_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "bytes/progress_slice.h"
#include "disc/cd_sector.h"
#include "exact/cut_inputs.h"
#include "exact/exact_lead_in.h"
#include "exact/pack_copy.h"
#include "exact/pack_rewrite.h"
#include "exact/pack_survey.h"
#include "join/join_error.h"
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
  std::optional<std::uint64_t> last_clock;  // the last pack's clock reference
  std::int64_t clock_step = 1;              // one pack's time at the stream's rate
  std::vector<std::uint8_t> pack_header;    // the last segment's, for the closing pack
  std::size_t pack_size = 0;
  bool mpeg2_packs = false;
  std::uint8_t video_stream_code = kVideoStream0Code;
  DecodeOrder decode_order;
  SystemHeaders system_headers;  // for the first segment's lead-in
};

// Moves each pack's times as it is copied, remembering the last clock reference.
class TimeShiftHook : public CopiedPackHook {
 public:
  TimeShiftHook(TimeShift shift, DecodeOrder& order) : shift_(std::move(shift)), order_(order) {}
  void Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t /*logical*/) override {
    const std::optional<std::uint64_t> clock = ShiftPackTimes(bytes, with_pack_header, shift_, order_);
    if (clock) last_clock = clock;
    if (with_pack_header) PadSystemHeader(bytes);
  }
  std::optional<std::uint64_t> last_clock;

 private:
  TimeShift shift_;
  DecodeOrder& order_;
};

// One pack's time at the rate its header gives; a raw sector counts whole.
std::int64_t ClockStep(const JoinPart& part, const Survey& survey, const PackHeader& header) {
  const std::int64_t bytes =
      part.geometry.raw_sectors ? kRawSectorSize : std::max<std::int64_t>(survey.first_pack_size, 2048);
  return PackTicks(bytes, PackMuxRate(survey.first_pack_header, header));
}

std::int64_t Ticks(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// The lead-in's clock: as the source has it, moved with the video, but never
// back from the stream before it nor on by more than a picture.
std::uint64_t LeadInClock(const JoinClock& clock, std::uint64_t source_clock, std::int64_t video_shift,
                          double picture_ticks) {
  const std::int64_t moved = static_cast<std::int64_t>(source_clock) + video_shift;
  if (!clock.last_clock) return static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0));
  const auto last = static_cast<std::int64_t>(*clock.last_clock);
  const std::int64_t lowest = last + clock.clock_step;
  const std::int64_t highest = std::max(lowest, last + Ticks(picture_ticks));
  return static_cast<std::uint64_t>(std::clamp(moved, lowest, highest));
}

// Each audio stream goes on where the joined one ended when its kept frames
// start within a frame of there; otherwise it moves with the video.
void ShiftAudio(const Survey& survey, double video_start_out, std::int64_t video_shift, JoinClock& clock,
                TimeShift& shift) {
  for (const auto& [code, track] : survey.audio) {
    const std::optional<std::pair<double, double>> kept = KeptAudioTimes(survey, code);
    if (!kept) continue;
    const auto ended = clock.audio_ends.find(code);
    const double wanted = ended == clock.audio_ends.end() ? video_start_out : ended->second;
    const double frame = kept->second - kept->first;
    const bool goes_on = std::abs(kept->first + static_cast<double>(video_shift) - wanted) < std::max(frame, 1.0);
    const double audio_shift = goes_on ? wanted - kept->first : static_cast<double>(video_shift);
    shift.audio[code] = Ticks(audio_shift);
    clock.audio_ends[code] = kept->second + audio_shift;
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
bool WritePart(const JoinPart& part, std::size_t number, JoinClock& clock, TargetOutput& output, EngineHost& host) {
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
  TimeShift shift{0, part.index->video_stream_code, video_shift, {}};
  ShiftAudio(*survey, video_start_out, video_shift, clock, shift);

  const std::optional<PackHeader> header = ParsePackHeader(survey->first_pack_header);
  if (!header)
    throw JoinError("Segment " + IntegerText(static_cast<std::int64_t>(number)) + ": no pack header where it starts");
  const std::uint64_t lead_in_clock = LeadInClock(clock, header->scr, video_shift, cut.picture_ticks);
  clock.clock_step = ClockStep(part, *survey, *header);
  shift.clock = static_cast<std::int64_t>(lead_in_clock) + clock.clock_step - static_cast<std::int64_t>(header->scr);

  output.Write(LeadInPacks(cut, *survey, clock.last_clock ? SystemHeaders{} : clock.system_headers, lead_in_clock));
  clock.decode_order.picture_ticks = Ticks(cut.picture_ticks);
  clock.decode_order.segment_start = true;
  TimeShiftHook hook(shift, clock.decode_order);
  bool done = false;
  if (part.refit) {
    ChainedHook chained(part.refit->Filler(cut, *survey), hook);
    done = CopyCutPacks(cut, *survey, output, host, &chained);
    if (done) part.refit->WriteOwnPacks(cut, *survey, hook, output);
  } else {
    done = CopyCutPacks(cut, *survey, output, host, &hook);
  }

  clock.video_end = video_start_out + (part.last_shown - part.first_shown + 1.0) * cut.picture_ticks;
  clock.last_clock = hook.last_clock.value_or(lead_in_clock);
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
void WriteClosingPack(const JoinClock& clock, TargetOutput& output) {
  if (clock.pack_header.empty()) return;
  std::vector<std::uint8_t> header = clock.pack_header;
  if (const std::optional<PackHeader> parsed = ParsePackHeader(header)) {
    SetPackClockReference(header, *parsed, clock.last_clock.value_or(0) + static_cast<std::uint64_t>(clock.clock_step));
  }
  output.Write(VideoBytesPack(header, {}, clock.video_stream_code, clock.mpeg2_packs, kSequenceEndBytes,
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
  for (std::size_t i = 0; i < parts.size() && !output.Failed(); ++i) {
    ProgressSlice progress(host, i, parts.size());
    if (!WritePart(parts[i], i + 1, clock, output, progress)) return false;
  }
  WriteClosingPack(clock, output);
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
