// Where a source begins by repeating the end of the one before it, as the
// discs of one film do: found by comparing decoded pictures, which the
// picture module does; the join asks through this function type.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// Pictures [first, last] (display numbers) of an indexed source.
struct OverlapSide {
  const ByteSource& source;
  const StreamGeometry& geometry;
  const PictureIndex& index;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  // Raised to stop the search early, as after a user break; none: never.
  const std::atomic<bool>* stop = nullptr;
};

// Pictures later_first..later_last of the later source repeat
// earlier_first..earlier_last of the earlier one.
struct Overlap {
  std::uint32_t earlier_first = 0;
  std::uint32_t earlier_last = 0;
  std::uint32_t later_first = 0;
  std::uint32_t later_last = 0;
};

// Looks for the start of `later` at the end of `earlier`; none when it is not
// there. On a failure to decode, or a search stopped by either side's
// `stop`, none and `failure` says why.
using FindOverlapFunction = std::optional<Overlap> (*)(const OverlapSide& earlier, const OverlapSide& later,
                                                       std::string& failure);

}  // namespace splicery
