/*
 * Turns a cut plan's source offsets into logical offsets and gathers them with the source, index
 * and picture order that the later steps share. InputsOf builds the record, and PlanSurveyEnds may
 * then mark a long middle part to be left out of the survey. The record refers to the source,
 * index and plan without owning them, so all three must outlive it. The picture lookups work on a
 * list sorted by offset, where display numbers need not rise.
 */
#include "exact/cut_inputs.h"

#include <algorithm>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// A cut's start is surveyed this far past its first video byte: far enough
// for the audio that plays with its first pictures, sent ahead or behind.
constexpr std::int64_t kSurveyHeadBytes = 2 * 1024 * 1024;
// Between its two ends a cut longer than this is not surveyed.
constexpr std::int64_t kSurveyGapBytes = 8 * 1024 * 1024;
// The survey of the end starts this many groups of pictures before the last picture's.
constexpr std::ptrdiff_t kTailGroups = 2;

CodedPictures CodedOrder(const PictureIndex& index, const StreamGeometry& geometry) {
  CodedPictures coded;
  coded.reserve(index.pictures.size());
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    coded.emplace_back(LogicalOffsetOf(geometry, index.pictures[n].PictureOffset()), n);
  }
  // Pairs compare by offset first, which gives the order in the stream. FirstPictureIn's binary
  // search depends on it.
  std::sort(coded.begin(), coded.end());
  return coded;
}

}  // namespace

CutInputs InputsOf(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                   const ExactCutPlan& plan) {
  const std::optional<PictureRate> rate = PictureRateOfCode(index.sequence_headers[plan.sequence_header].rate_code);
  StreamGeometry stream = geometry;
  // Only the copy of the geometry is shortened; the caller's keeps its full size.
  if (index.stream_end) stream.size = std::min(stream.size, *index.stream_end);
  // The values follow the order of the fields in CutInputs, so the two must change together.
  // Fields after picture_ticks keep their defaults. At 25 pictures a second a picture takes 90000
  // * 1 / 25 = 3600 ticks.
  return {source,
          stream,
          index,
          plan,
          CodedOrder(index, geometry),
          LogicalOffsetOf(geometry, plan.lookback_pack),
          LogicalOffsetOf(geometry, plan.video_start),
          plan.video_end ? std::optional(LogicalOffsetOf(geometry, *plan.video_end)) : std::nullopt,
          rate,
          rate ? kTicksPerSecond * rate->denominator / rate->numerator : 0.0};
}

void PlanSurveyEnds(CutInputs& cut) {
  const GopEntry* last_gop = cut.index.GopOf(cut.plan.last_picture);
  if (last_gop == nullptr) return;
  // Stepping back stops at the first group: if the last picture is in group 1, `back` is 1 rather
  // than 2.
  const std::ptrdiff_t back = std::min<std::ptrdiff_t>(kTailGroups, last_gop - cut.index.gops.data());
  const std::int64_t tail_from = LogicalOffsetOf(cut.geometry, (last_gop - back)->pack_offset);
  cut.head_end = cut.video_start + kSurveyHeadBytes;
  // tail_from alone marks a cut as long; head_end is set for short cuts too. With video_start at 0
  // the head ends at 2 MiB, so a tail from 11 MiB leaves a gap of 9 MiB and is split off, while
  // one from 10 MiB is not.
  if (tail_from - cut.head_end > kSurveyGapBytes) cut.tail_from = tail_from;
}

std::optional<std::uint32_t> FirstPictureIn(const CodedPictures& coded, std::int64_t begin, std::int64_t end) {
  // Display number 0 is the smallest, so a picture starting exactly at `begin` is found whatever
  // its number.
  const auto found = std::lower_bound(coded.begin(), coded.end(), std::make_pair(begin, std::uint32_t{0}));
  if (found == coded.end() || found->first >= end) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> CodedPlaceOf(const CodedPictures& coded, std::uint32_t number) {
  // A plain search, since the list is not ordered by display number.
  const auto found = std::find_if(coded.begin(), coded.end(), [&](const auto& picture) { return picture.second == number; });
  if (found == coded.end()) return std::nullopt;
  return static_cast<std::size_t>(found - coded.begin());
}

void ReportProgress(EngineHost& host, const CutInputs& cut, int base, int share, std::int64_t position) {
  const std::int64_t end = cut.video_end.value_or(LogicalOffsetOf(cut.geometry, cut.geometry.size));
  // At least 1, so that an empty range does not divide by zero. Positions outside the range are
  // clamped: halfway with base 33 and share 33 reports 33 + 16 = 49.
  const std::int64_t span = std::max<std::int64_t>(end - cut.lookback_pack, 1);
  const std::int64_t done = std::clamp<std::int64_t>(position - cut.lookback_pack, 0, span);
  host.SetProgress(base + static_cast<int>(done * share / span));
}

}  // namespace splicery
