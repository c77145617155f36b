// The system headers of a stream joined from many sources: the sources' own
// where they all have the same, as the packs of Video CD streams do (one for
// the video, one for the audio); otherwise one, the first source's with
// bounds that cover every source's (rate, audio and video streams, and each
// stream's buffer).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "exact/source_system_headers.h"

namespace splicery {

// The first header with the others' larger bounds and streams taken in; a
// header that cannot be read is passed over. Empty when none is given.
std::vector<std::uint8_t> CoveringSystemHeader(const std::vector<std::vector<std::uint8_t>>& headers);

// The headers the joined stream starts with, from each source's (each source once).
SystemHeaders JoinedSystemHeaders(const std::vector<SystemHeaders>& sources);

}  // namespace splicery
