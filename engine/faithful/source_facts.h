// What the analysis learnt about the open source. A front end keeps one
// record for the whole run and hands it to every analysis, which overwrites
// what it finds: the system header's length stays from the previous source
// when the new one has none, and the first sector's offset stays when the new
// source is plain.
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
};

}  // namespace splicery
