#include "frame_exact/reencode_inputs.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "exact/exact_cut_error.h"
#include "exact/exact_cut_plan.h"
#include "exact/exact_lead_in.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_bytes.h"
#include "mpeg/video_header_fields.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// More video than this between an I picture and the pictures it leads to means a damaged index or source.
constexpr std::size_t kMaxDecodedBytes = 64 * 1024 * 1024;
// A run of a variable-rate source is encoded at this share of the source's average rate.
constexpr std::int64_t kVariableRatePercent = 80;

// The display numbers of the pictures whose start codes lie in [from, to), in coded order.
std::vector<std::uint32_t> CodedDisplay(const PictureIndex& index, std::int64_t from, std::int64_t to) {
  std::vector<std::pair<std::int64_t, std::uint32_t>> coded;
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (offset >= from && offset < to) coded.emplace_back(offset, n);
  }
  std::sort(coded.begin(), coded.end());
  std::vector<std::uint32_t> display;
  display.reserve(coded.size());
  for (const auto& entry : coded) display.push_back(entry.second);
  return display;
}

// A rate of all ones in the header: the video's own average over the bytes given.
std::int64_t BitRateOf(const SequenceHeaderFields& fields, std::size_t video_bytes, std::size_t pictures,
                       PictureRate rate) {
  if (fields.bit_rate_field != kVariableBitRateField) return fields.bit_rate_field * kBitRateUnit;
  const double seconds = static_cast<double>(std::max<std::size_t>(pictures, 1)) * rate.denominator / rate.numerator;
  return static_cast<std::int64_t>(8.0 * static_cast<double>(video_bytes) / seconds);
}

// Whether the first picture in the bytes carries a vbv_delay of its own.
bool ConstantRate(std::span<const std::uint8_t> video) {
  const std::optional<std::size_t> picture =
      FindStartCode(video, 0, [](std::uint8_t code) { return code == kPictureCode; });
  if (!picture) return false;
  const std::optional<std::uint16_t> delay = PictureVbvDelay(video.subspan(*picture));
  return delay && *delay != kVariableVbvDelay;
}

}  // namespace

RunJob ReencodeJobFor(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                      PictureRun run) {
  const std::variant<ExactCutPlan, ExactCutRefusal> planned = PlanExactCut(index, run.first, run.last);
  if (const auto* refusal = std::get_if<ExactCutRefusal>(&planned)) {
    throw ExactCutError("Frame-exact cut: " + refusal->reason);
  }
  const ExactCutPlan& plan = std::get<ExactCutPlan>(planned);
  const SequenceHeaderEntry& sequence = index.sequence_headers[plan.sequence_header];
  const std::optional<PictureRate> rate = PictureRateOfCode(sequence.rate_code);
  if (!rate) throw ExactCutError("Frame-exact cut: the stream's picture rate is not one an encoder takes");

  ReencodeJob job;
  job.video = SequenceHeaderBytes(source, geometry, index, plan.sequence_header);
  const std::optional<SequenceHeaderFields> fields = ParseSequenceHeaderFields(job.video);
  if (!fields || fields->vbv_buffer_bits == 0) {
    throw ExactCutError("Frame-exact cut: the sequence header gives no bit rate or buffer size");
  }
  const std::size_t headers = job.video.size();
  const std::int64_t video_end = plan.video_end.value_or(geometry.size);
  if (!AppendVideoBytes(source, geometry, index.video_stream_code, {plan.first_pack, plan.video_start, video_end},
                        kMaxDecodedBytes, job.video)) {
    throw ExactCutError("Frame-exact cut: too much video before picture " + IntegerText(run.last) + " to decode");
  }
  job.coded_display = CodedDisplay(index, plan.video_start, video_end);
  job.first = run.first;
  job.last = run.last;
  // A run has B pictures where its source's pictures do.
  for (std::uint32_t picture = run.first; picture <= run.last && picture < index.pictures.size(); ++picture) {
    job.b_pictures = job.b_pictures || index.pictures[picture].Type() == PictureCodingType::Bidirectional;
  }
  const std::span<const std::uint8_t> pictures = std::span<const std::uint8_t>(job.video).subspan(headers);
  const bool constant = ConstantRate(pictures);
  std::int64_t bit_rate = BitRateOf(*fields, pictures.size(), job.coded_display.size(), *rate);
  std::int64_t buffer = fields->vbv_buffer_bits;
  if (!constant) {
    bit_rate = bit_rate * kVariableRatePercent / 100;
    buffer = std::max(buffer, bit_rate / 2);
  }
  job.format = {sequence.width, sequence.height, rate->numerator,      rate->denominator,       bit_rate,
                true,           buffer,          fields->intra_matrix, fields->non_intra_matrix};
  return {std::move(job), !constant};
}

}  // namespace splicery
