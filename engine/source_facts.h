// What the analysis learnt about the open source, and the frames last asked for.
#pragma once

#include <cstdint>

namespace splicery {

struct SourceFacts {
  std::int32_t IsDat = 0;
  std::int32_t SysHeaderLength = 0;
  std::int32_t MuxRate = 0;
  std::int32_t FrameRateCode = 0;
  std::int32_t VideoWidth = 0;
  std::int32_t VideoHeight = 0;
  std::int32_t AspectCode = 0;
  std::int32_t SourceSize = 0;
  std::int32_t TotalFrames = 0;
  std::int32_t DatDataStart = 0;
  std::int32_t FirstPackPos = 0;
  std::int32_t SysHeaderPos = 0;
  std::int32_t StartFrame = 0;
  std::int32_t EndFrame = 0;
};

// The one record of the run; each analysis overwrites what it finds.
extern SourceFacts Facts;

}  // namespace splicery
