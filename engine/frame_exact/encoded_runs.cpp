#include "frame_exact/encoded_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>

#include "exact/exact_cut_error.h"
#include "frame_exact/buffer_fit.h"
#include "frame_exact/reencode_inputs.h"
#include "mpeg/gop_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_bytes.h"
#include "mpeg/video_header_fields.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// A run is encoded at these shares of the stream's rate, the encoder told
// of a buffer filled to these shares of what it holds, until the run fits:
// a run before the copy must leave the buffer fuller than the stream's
// rate alone would, for the B pictures it stands for were smaller than the
// pictures it shows; the lower buffer makes a short run's I picture smaller.
struct EncodingTry {
  double rate_share;
  double buffer_share;
};
constexpr std::array<EncodingTry, 4> kTries = {{{0.85, 1.0}, {0.75, 0.7}, {0.65, 0.5}, {0.55, 0.3}}};
constexpr int kHalfwayTries = 2;
// The quantiser scales of MPEG-1 video.
constexpr int kFinestQuantiser = 1;
constexpr int kCoarsestQuantiser = 31;
constexpr std::size_t kMaxGapBytes = 16 * 1024 * 1024;
constexpr std::size_t kPictureHeaderBytes = 8;

struct SourceVideo {
  const ByteSource& source;
  const StreamGeometry& geometry;
  const PictureIndex& index;

  std::vector<std::uint8_t> Bytes(std::int64_t pack, std::int64_t from, std::int64_t to) const {
    std::vector<std::uint8_t> bytes;
    if (!AppendVideoBytes(source, geometry, index.video_stream_code, {pack, from, to}, kMaxGapBytes, bytes)) {
      throw ExactCutError("Frame-exact cut: too much video between offsets " + IntegerText(from) + " and " +
                          IntegerText(to));
    }
    return bytes;
  }
  std::size_t Count(std::int64_t pack, std::int64_t from, std::int64_t to) const {
    return from < to ? Bytes(pack, from, to).size() : 0;
  }
  std::vector<std::uint8_t> Header(std::uint32_t picture) const {
    const PictureEntry& entry = index.pictures[picture];
    return Bytes(entry.CutStart(), entry.PictureOffset(), entry.PictureOffset() + 64);
  }
  double Delay(std::uint32_t picture) const {
    const std::optional<std::uint16_t> delay = PictureVbvDelay(Header(picture));
    return delay ? *delay : 0.0;
  }
};

// The run's pictures with their delays and stuffing (with none, the delay
// of a variable rate), then `appended`.
EncodedRun Assemble(const ReencodedGroup& group, std::uint32_t first, const BufferFit* fit,
                    std::span<const std::uint8_t> appended) {
  EncodedRun run;
  run.bytes = group.gop_header;
  for (std::size_t j = 0; j < group.pictures.size(); ++j) {
    // A group that does not say where its pictures are shown shows them in coded order.
    const std::uint32_t shown = j < group.shown.size() ? group.shown[j] : static_cast<std::uint32_t>(j);
    run.pictures.emplace_back(run.bytes.size(), first + shown);
    std::vector<std::uint8_t> picture = group.pictures[j];
    if (fit != nullptr) {
      SetPictureVbvDelay(picture, VbvDelayField(fit->delays[j]));
      picture.resize(picture.size() + fit->stuffing[j], 0);
    } else {
      SetPictureVbvDelay(picture, kVariableVbvDelay);
    }
    run.bytes.insert(run.bytes.end(), picture.begin(), picture.end());
  }
  run.bytes.insert(run.bytes.end(), appended.begin(), appended.end());
  return run;
}

struct FittedRun {
  EncodedRun run;
  std::optional<double> next_delay;  // of the picture after it; none at a variable rate
};

// Encodes a run at a share of the stream's rate and of the buffer's
// fullness, or at one quantiser scale, and fits the pictures to the buffer.
// Each try works on a copy of the job: two may run at once.
class RunEncoding {
 public:
  RunEncoding(const RunJob& run_job, double first_delay, std::optional<double> next_delay, std::size_t trailing,
              std::span<const std::uint8_t> appended, ReencodeFunction reencode)
      : run_job_(run_job),
        buffer_{static_cast<double>(run_job.job.format.bit_rate),
                kTicksPerSecond * run_job.job.format.rate_denominator / run_job.job.format.rate_numerator,
                static_cast<double>(run_job.job.format.vbv_buffer_bits)},
        rate_(run_job.job.format.bit_rate),
        first_delay_(first_delay),
        next_delay_(next_delay),
        trailing_(trailing),
        appended_(appended),
        reencode_(reencode) {}

  // None when the pictures do not fit the buffer; raises ExactCutError when the encoder fails.
  std::optional<FittedRun> Try(EncodingTry attempt) const {
    ReencodeJob job = run_job_.job;
    job.format.bit_rate = std::llround(static_cast<double>(rate_) * attempt.rate_share);
    const double occupancy = buffer_.Bits(std::min(first_delay_, buffer_.MaxDelay()));
    job.initial_occupancy_bits = std::llround(occupancy * attempt.buffer_share);
    return Encode(job);
  }
  // Every picture at one quantiser scale.
  std::optional<FittedRun> TryQuantiser(int quantiser) const {
    ReencodeJob job = run_job_.job;
    job.quantiser = quantiser;
    job.format.bit_rate = rate_;
    return Encode(job);
  }

 private:
  std::optional<FittedRun> Encode(const ReencodeJob& job) const {
    std::string failure;
    const std::optional<ReencodedGroup> group = reencode_(job, failure);
    if (!group) {
      throw ExactCutError("Frame-exact cut: pictures " + IntegerText(job.first) + "-" + IntegerText(job.last) + ": " +
                          failure);
    }
    if (run_job_.variable_rate) return FittedRun{Assemble(*group, job.first, nullptr, appended_), std::nullopt};
    std::vector<std::size_t> sizes;
    for (const auto& picture : group->pictures) sizes.push_back(picture.size());
    if (sizes.empty()) return std::nullopt;
    sizes.back() += trailing_ + appended_.size();
    const std::optional<BufferFit> fit = FitBuffer(sizes, first_delay_, next_delay_, buffer_);
    if (!fit) return std::nullopt;
    return FittedRun{Assemble(*group, job.first, &*fit, appended_), fit->next_delay};
  }

  const RunJob& run_job_;
  VideoBuffer buffer_;
  std::int64_t rate_;
  double first_delay_;
  std::optional<double> next_delay_;
  std::size_t trailing_;
  std::span<const std::uint8_t> appended_;
  ReencodeFunction reencode_;
};

// The quantiser scale the source's own pictures start their slices with, on
// the mean: pictures like them take about as many bits at it, so the search
// for the run's starts there.
int SourceQuantiser(std::span<const std::uint8_t> video) {
  int sum = 0;
  int count = 0;
  bool in_picture = false;
  ForEachStartCode(video, [&](std::size_t at, std::uint8_t code) {
    if (code == kPictureCode) {
      in_picture = true;
    } else if (in_picture && code >= kFirstSliceCode && code <= kLastSliceCode) {
      in_picture = false;
      // The slice's first field: quantiser_scale, 5 bits.
      const std::size_t field = at + kStartCodePrefix.size() + 1;
      if (field < video.size()) {
        sum += video[field] >> 3;
        ++count;
      }
    }
  });
  return count == 0 ? kCoarsestQuantiser : std::clamp((sum + count / 2) / count, kFinestQuantiser, kCoarsestQuantiser);
}

// The finest quantiser scale whose pictures fit a constant-rate stream's
// buffer: every picture of the run at one quality, on as many of the bits
// the buffer has room for as that takes. The encoder is the slow part and
// there are two cores: each round tries two scales at once, first `start`
// and the one finer, then the thirds of what is left between the finest
// that may fit and the coarsest that does. None when even the coarsest does not fit.
std::optional<FittedRun> FinestFitting(const RunEncoding& encoding, int start, const std::function<bool()>& stopped) {
  std::optional<FittedRun> fitted;
  int coarsest_fitting = kCoarsestQuantiser + 1;  // none yet
  int finest_unknown = kFinestQuantiser;
  const auto record = [&](int quantiser, std::optional<FittedRun> run) {
    if (run) {
      fitted = std::move(run);
      coarsest_fitting = std::min(coarsest_fitting, quantiser);
    } else {
      finest_unknown = std::max(finest_unknown, quantiser + 1);
    }
  };
  // `finer` < `coarser`; the coarser is tried on a thread of its own.
  const auto try_both = [&](int finer, int coarser) {
    if (stopped()) throw EncodingStopped{};
    std::future<std::optional<FittedRun>> other =
        std::async(std::launch::async, [&encoding, coarser] { return encoding.TryQuantiser(coarser); });
    std::optional<FittedRun> run = encoding.TryQuantiser(finer);
    record(coarser, other.get());
    record(finer, std::move(run));
  };
  try_both(std::max(start - 1, kFinestQuantiser), std::max(start, kFinestQuantiser + 1));
  while (finest_unknown < coarsest_fitting && finest_unknown <= kCoarsestQuantiser) {
    const int left = std::min(coarsest_fitting, kCoarsestQuantiser + 1) - finest_unknown;
    if (left > 1) {
      try_both(finest_unknown + (left - 1) / 3, finest_unknown + std::max(1, 2 * left / 3));
    } else {
      if (stopped()) throw EncodingStopped{};
      record(finest_unknown, encoding.TryQuantiser(finest_unknown));
    }
  }
  return coarsest_fitting <= kCoarsestQuantiser ? std::move(fitted) : std::nullopt;
}

// `trailing`: the stream's bytes between the run's last picture and the next
// picture. None when no encoding fits. Between the last try too long for
// the buffer and the first that fits, tries halfway: a run closer to what
// the buffer takes wastes fewer of its bytes on stuffing.
std::optional<FittedRun> EncodeRun(RunJob run_job, double first_delay, std::optional<double> next_delay,
                                   std::size_t trailing, std::span<const std::uint8_t> appended,
                                   ReencodeFunction reencode, const std::function<bool()>& stopped) {
  // Its group's time code goes on from the copied groups': the picture's own number.
  run_job.job.time_code_picture = run_job.job.first;
  const bool constant_rate = !run_job.variable_rate;
  RunEncoding encoding(run_job, first_delay, next_delay, trailing, appended, reencode);
  if (constant_rate) {
    const int start = SourceQuantiser(run_job.job.video);
    if (std::optional<FittedRun> fitted = FinestFitting(encoding, start, stopped)) return fitted;
  }
  std::optional<EncodingTry> too_long;
  for (EncodingTry attempt : kTries) {
    if (stopped()) throw EncodingStopped{};
    std::optional<FittedRun> fitted = encoding.Try(attempt);
    if (!fitted) {
      too_long = attempt;
      continue;
    }
    for (int halves = 0; too_long && halves < kHalfwayTries; ++halves) {
      const EncodingTry halfway{(too_long->rate_share + attempt.rate_share) / 2,
                                (too_long->buffer_share + attempt.buffer_share) / 2};
      if (stopped()) throw EncodingStopped{};
      if (std::optional<FittedRun> closer = encoding.Try(halfway)) {
        fitted = std::move(closer);
        attempt = halfway;
      } else {
        too_long = halfway;
      }
    }
    return fitted;
  }
  return std::nullopt;
}

double StartDelay(const RunJob& run_job, double fullness) {
  const ReencodeJob& job = run_job.job;
  return fullness * static_cast<double>(job.format.vbv_buffer_bits) * kTicksPerSecond /
         static_cast<double>(job.format.bit_rate);
}

// The share of the buffer a picture's delay stands for.
double FullnessOf(double delay, const ReencodeFormat& format) {
  return delay * static_cast<double>(format.bit_rate) / (kTicksPerSecond * static_cast<double>(format.vbv_buffer_bits));
}

// The delay of the picture after the last copied one, as the copy leaves the
// buffer; none when the copy's last picture is not known.
std::optional<double> DelayAfterCopy(const SourceVideo& video, const CopyPart& part, std::optional<double> first_delay,
                                     double ticks, double bits_ticks) {
  if (!part.last_copied) return std::nullopt;
  const PictureEntry& last = video.index.pictures[*part.last_copied];
  const double last_delay =
      *part.last_copied == part.plan.first_picture && first_delay ? *first_delay : video.Delay(*part.last_copied);
  const std::size_t bytes =
      video.Count(last.CutStart(), last.PictureOffset(), part.plan.video_end.value_or(video.geometry.size));
  return last_delay + ticks - 8.0 * static_cast<double>(bytes) * bits_ticks;
}

// The bytes of the first copied picture up to the second, as the copy keeps them.
std::size_t FirstCopiedBytes(const SourceVideo& video, const CopyPart& part, std::uint32_t first,
                             std::uint32_t second) {
  const PictureEntry& entry = video.index.pictures[first];
  const std::int64_t end = video.index.pictures[second].PictureOffset();
  std::size_t bytes = video.Count(entry.CutStart(), entry.PictureOffset(), end);
  if (part.skip && part.skip->first < end) bytes -= video.Count(entry.CutStart(), part.skip->first, part.skip->second);
  return bytes;
}

}  // namespace

std::variant<EncodedRuns, Misfit> EncodeRuns(const ByteSource& source, const StreamGeometry& geometry,
                                             const PictureIndex& index, const FrameExactPlan& plan,
                                             const CopyPart& part, ReencodeFunction reencode,
                                             const std::function<bool()>& stopped, double start_fullness) {
  const SourceVideo video{source, geometry, index};
  EncodedRuns runs;
  if (!part.copies_video) {
    const RunJob job = ReencodeJobFor(source, geometry, index, *plan.head);
    runs.buffer_bytes = static_cast<double>(job.job.format.vbv_buffer_bits) / 8;
    std::optional<FittedRun> whole =
        EncodeRun(job, StartDelay(job, start_fullness), std::nullopt, 0, {}, reencode, stopped);
    if (!whole) {
      throw ExactCutError("Frame-exact cut: pictures " + IntegerText(plan.head->first) + "-" +
                          IntegerText(plan.head->last) + " do not fit the stream's video buffer");
    }
    runs.tail = std::move(whole->run);
    if (whole->next_delay) runs.end_fullness = FullnessOf(*whole->next_delay, job.job.format);
    return runs;
  }
  const std::uint32_t first = part.plan.first_picture;
  const RunJob probe = ReencodeJobFor(source, geometry, index, {first, first});
  const bool constant = !probe.variable_rate;
  const ReencodeFormat& format = probe.job.format;
  runs.buffer_bytes = static_cast<double>(format.vbv_buffer_bits) / 8;
  const double ticks = kTicksPerSecond * format.rate_denominator / format.rate_numerator;
  const double bits_ticks = kTicksPerSecond / static_cast<double>(format.bit_rate);

  // What the first copied picture's delay must be for the second's to stay as it is.
  std::optional<double> first_delay;
  if (constant && part.second_copied) {
    first_delay = video.Delay(*part.second_copied) - ticks +
                  8.0 * static_cast<double>(FirstCopiedBytes(video, part, first, *part.second_copied)) * bits_ticks;
  }
  const std::int64_t first_offset = index.pictures[first].PictureOffset();
  if (plan.head) {
    const RunJob job = ReencodeJobFor(source, geometry, index, *plan.head);
    std::vector<std::uint8_t> appended;
    if (part.needs_gop_header) {
      const auto header =
          GopHeaderBytes(first, static_cast<int>(std::lround(ticks > 0 ? kTicksPerSecond / ticks : 0)), false);
      appended.assign(header.begin(), header.end());
    }
    const std::size_t trailing = video.Count(part.plan.first_pack, part.plan.video_start, first_offset);
    std::optional<FittedRun> fitted =
        EncodeRun(job, StartDelay(job, start_fullness), first_delay, trailing, appended, reencode, stopped);
    if (!fitted) return Misfit::Head;
    runs.head = std::move(fitted->run);
    first_delay = fitted->next_delay;
    runs.moves_first_copied = true;
  }
  if (first_delay && (plan.head || part.skip)) {
    std::vector<std::uint8_t> header = video.Header(first);
    header.resize(std::min(header.size(), kPictureHeaderBytes));
    SetPictureVbvDelay(header, VbvDelayField(*first_delay));
    runs.first_copied = {
        static_cast<std::int64_t>(video.Count(part.plan.first_pack, part.plan.video_start, first_offset)), header,
        std::nullopt};
  }
  const std::optional<double> after_copy =
      constant ? DelayAfterCopy(video, part, first_delay, ticks, bits_ticks) : std::nullopt;
  std::optional<double> end_delay = after_copy;
  if (plan.tail) {
    const RunJob job = ReencodeJobFor(source, geometry, index, *plan.tail);
    // The run's own GOP header comes before its first picture.
    const double tail_delay = after_copy ? *after_copy - 8.0 * static_cast<double>(kGopHeaderSize) * bits_ticks
                                         : StartDelay(job, kStartFullness);
    std::optional<FittedRun> fitted = EncodeRun(job, tail_delay, std::nullopt, 0, {}, reencode, stopped);
    if (!fitted) return Misfit::Tail;
    runs.tail = std::move(fitted->run);
    end_delay = fitted->next_delay;
  }
  if (end_delay) runs.end_fullness = FullnessOf(*end_delay, format);
  return runs;
}

}  // namespace splicery
