// The one system header of a stream joined from many sources: the first
// source's, with bounds that cover every source's (rate, audio and video
// streams, and each stream's buffer).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace splicery {

// The first header with the others' larger bounds and streams taken in; a
// header that cannot be read is passed over. Empty when none is given.
std::vector<std::uint8_t> CoveringSystemHeader(const std::vector<std::vector<std::uint8_t>>& headers);

}  // namespace splicery
