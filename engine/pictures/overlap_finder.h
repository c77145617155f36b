// The overlap of two discs of one film, found by their pictures: the last
// minute of the earlier range and the first minute of the later one are
// decoded into thumbnails and the later one's start looked for at the
// earlier one's end. A FindOverlapFunction (join/overlap.h).
#pragma once

#include <optional>
#include <string>

#include "join/overlap.h"

namespace splicery {

// None when the later range does not begin by repeating the end of the
// earlier one. None and why in `failure` when the two cannot be compared:
// a range not in its index, no sequence header or picture rate before it,
// picture rates that differ, or video that does not decode.
std::optional<Overlap> FindOverlap(const OverlapSide& earlier, const OverlapSide& later, std::string& failure);

}  // namespace splicery
