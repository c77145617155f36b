// Walks the packs and packets of an MPEG program stream and hands out the
// payload of one video stream, packet by packet, with where each came from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/damage_log.h"
#include "mpeg/logical_stream_reader.h"

namespace splicery {

struct VideoPayload {
  const std::uint8_t* data = nullptr;  // valid until the next call of Next
  std::size_t size = 0;
  std::int64_t logical = 0;       // logical offset of data[0]
  std::int64_t pack_logical = 0;  // logical offset of the pack that holds the packet
};

class VideoPacketDemuxer {
 public:
  // Follows `stream_code`, or the first video stream met when it is 0. The
  // reader must stand at a pack start or before the stream's first pack.
  VideoPacketDemuxer(LogicalStreamReader& reader, DamageLog& damage, std::uint8_t stream_code = 0);

  // The next non-empty payload; false at the end of the stream.
  bool Next(VideoPayload& payload);
  std::uint8_t StreamCode() const { return stream_code_; }
  // The stream ended inside a pack or packet: a file cut short.
  bool CutShort() const { return cut_short_; }
  // Once Next gave false: the logical offset after the stream's last pack,
  // packet, end code or other bytes that are not zero. Zero bytes after the
  // last pack's packets fill it up to the size of the pack before it; the
  // zero bytes after that (a disc track's empty sectors), and an end code
  // after them, are no part of the stream.
  std::int64_t StreamEnd() const;

 private:
  // Skips a pack header; false when it is damaged.
  bool SkipPackHeader();
  // Reads the packet at the reader's position; true when it gave a payload.
  bool ReadPacket(VideoPayload& payload);
  // Moves to the next pack start code, reporting what was skipped unless it was all zeros.
  void Resynchronize();
  std::int64_t FileOffset(std::int64_t logical) const;

  LogicalStreamReader& reader_;
  DamageLog& damage_;
  std::uint8_t stream_code_;
  std::int64_t pack_logical_ = -1;
  std::int64_t pack_size_before_ = 0;  // from the pack before the last one to the last one
  std::int64_t content_end_ = 0;       // after the last bytes read that are not zero
  bool cut_short_ = false;
};

}  // namespace splicery
