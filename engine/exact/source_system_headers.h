// The system headers a source starts with. A Video CD stream has two, each
// in a pack of its own: one for its video, then one for its audio; other
// muxers write one that bounds every stream, and may repeat it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "bytes/byte_source.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// Each header's bytes, start code to last stream entry.
using SystemHeaders = std::vector<std::vector<std::uint8_t>>;

// The system headers of the packs near the source's start (past the empty
// sectors a Video CD track starts with) that begin before logical offset
// `before`: each header once, in the order the packs hold them. Empty when
// there are none.
SystemHeaders SourceSystemHeaders(const ByteSource& source, const StreamGeometry& geometry,
                                  std::int64_t before = std::numeric_limits<std::int64_t>::max());

}  // namespace splicery
