#include "faithful/cut_positions.h"

#include <algorithm>

#include "numbers/extended_real.h"

namespace splicery {

namespace {

// End frames this close to the total copy to the end of the source.
constexpr std::int32_t kFramesCountedToEnd = 3;

// Frame numbers are 32-bit integers, and the steps taken on them before the
// real arithmetic begins wrap as such: start frame -2147483648 less one is
// 2147483647.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t EndPosition(const SourceFacts& facts, const SourceLayout& layout, std::int32_t end_frame) {
  if (end_frame > WrappingAdd(facts.TotalFrames, -kFramesCountedToEnd)) return facts.SourceSize;
  const Extended frames_before_end = WrappingAdd(end_frame, 1);
  const std::int32_t end = Truncate(Multiply(Divide(frames_before_end, facts.TotalFrames), facts.SourceSize));
  return layout.SectorStartAtOrBefore(end);
}

std::int32_t CutEstimate(const SourceFacts& facts, std::int32_t start_frame) {
  const Extended frames_before_start = WrappingAdd(start_frame, -1);
  std::int32_t position = Truncate(Multiply(Divide(frames_before_start, facts.TotalFrames), facts.SourceSize));
  position = position / 4 * 4;
  return std::max(position, facts.FirstPackPos);
}

}  // namespace splicery
