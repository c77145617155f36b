// The bytes of one video stream between two places in a file, gathered from
// the packets that carry them, wherever the packets split them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes/byte_source.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// Where the bytes lie, as file offsets: the pack the demultiplexing starts
// at, and the first byte wanted and the one after the last.
struct VideoByteRange {
  std::int64_t pack_offset = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
};

// Appends the video bytes of stream `stream_code` in `range` to `bytes`.
// False, leaving out the payload that would pass it, when `bytes` would grow
// beyond `limit`.
bool AppendVideoBytes(const ByteSource& source, const StreamGeometry& geometry, std::uint8_t stream_code,
                      const VideoByteRange& range, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace splicery
