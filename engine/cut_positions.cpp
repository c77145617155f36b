#include "cut_positions.h"

#include <algorithm>

#include "sector_alignment.h"
#include "stream_engine.h"

namespace splicery {

namespace {

// End frames this close to the total copy to the end of the source.
constexpr int kFramesCountedToEnd = 3;

}  // namespace

std::int32_t EndPosition() {
  if (static_cast<std::int64_t>(Facts.EndFrame) > static_cast<std::int64_t>(Facts.TotalFrames) - kFramesCountedToEnd) {
    return Facts.SourceSize;
  }
  const std::int32_t end =
      Truncate(Multiply(Divide(static_cast<Extended>(Facts.EndFrame) + 1, Facts.TotalFrames), Facts.SourceSize));
  return Facts.IsDat ? SectorStartAtOrBefore(end) : end;
}

std::int32_t CutEstimate() {
  std::int32_t position =
      Truncate(Multiply(Divide(static_cast<Extended>(Facts.StartFrame) - 1, Facts.TotalFrames), Facts.SourceSize));
  position = position / 4 * 4;
  return std::max(position, Facts.FirstPackPos);
}

}  // namespace splicery
