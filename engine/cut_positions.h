// Byte offsets of a cut's ends, estimated from frame numbers as for a stream
// of constant bit rate.
#pragma once

#include <cstdint>

namespace splicery {

// Where copying stops for Facts.EndFrame: the end of the source for the last
// frames, otherwise the estimate (a sector start in a DAT source).
std::int32_t EndPosition();

// Where the search for the first pack of a cut from Facts.StartFrame begins:
// the estimate aligned down to 4, not before the first pack.
std::int32_t CutEstimate();

}  // namespace splicery
