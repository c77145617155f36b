/*
 * Demultiplexes from the given pack and copies the part of each payload that overlaps the wanted
 * range, with file offsets first turned into logical ones so that they compare with the payloads'
 * places.
 */
#include "mpeg/video_bytes.h"

#include <algorithm>

#include "bytes/damage_log.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/video_packet_demuxer.h"

namespace splicery {

bool AppendVideoBytes(const ByteSource& source, const StreamGeometry& geometry, std::uint8_t stream_code,
                      const VideoByteRange& range, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  DamageLog ignored;  // the index has told of damage already
  LogicalStreamReader reader(source, geometry, LogicalOffsetOf(geometry, range.pack_offset), ignored);
  VideoPacketDemuxer demuxer(reader, ignored, stream_code);
  const std::int64_t first = LogicalOffsetOf(geometry, range.from);
  const std::int64_t last = LogicalOffsetOf(geometry, range.to);
  VideoPayload payload;
  while (demuxer.Next(payload)) {
    if (payload.logical >= last) break;
    const std::int64_t begin = std::max(first, payload.logical);
    // With first 100 and last 200, a payload of 50 bytes at 80 gives 100 to 130: 30 bytes, from
    // data + 20.
    const std::int64_t end = std::min(last, payload.logical + static_cast<std::int64_t>(payload.size));
    if (begin >= end) continue;
    // The limit also counts what `bytes` held before the call.
    if (bytes.size() + static_cast<std::size_t>(end - begin) > limit) return false;
    const std::uint8_t* data = payload.data + (begin - payload.logical);
    bytes.insert(bytes.end(), data, data + (end - begin));
  }
  return true;
}

}  // namespace splicery
