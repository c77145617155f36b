// Byte offsets of a cut's ends, estimated from frame numbers as for a stream
// of constant bit rate.
#pragma once

#include <cstdint>

#include "faithful/source_facts.h"
#include "faithful/source_layout.h"

namespace splicery {

// Where copying stops for `end_frame`: the end of the source for the last
// frames, otherwise the estimate (a sector start in a DAT source).
std::int32_t EndPosition(const SourceFacts& facts, const SourceLayout& layout, std::int32_t end_frame);

// Where the search for the first pack of a cut from `start_frame` begins:
// the estimate aligned down to 4, not before the first pack.
std::int32_t CutEstimate(const SourceFacts& facts, std::int32_t start_frame);

}  // namespace splicery
