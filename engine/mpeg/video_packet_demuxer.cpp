#include "mpeg/video_packet_demuxer.h"

#include <algorithm>

#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::size_t kResynchronizeWindow = 16 * 1024;

}  // namespace

VideoPacketDemuxer::VideoPacketDemuxer(LogicalStreamReader& reader, DamageLog& damage, std::uint8_t stream_code)
    : reader_(reader), damage_(damage), stream_code_(stream_code) {}

std::int64_t VideoPacketDemuxer::FileOffset(std::int64_t logical) const {
  return FileOffsetOf(reader_.Geometry(), logical);
}

bool VideoPacketDemuxer::Next(VideoPayload& payload) {
  for (;;) {
    const std::size_t available = reader_.Ensure(4);
    if (available < 4) {
      const std::uint8_t* rest = reader_.Data();
      if (std::any_of(rest, rest + available, [](std::uint8_t b) { return b != 0; })) {
        damage_.Report(FileOffset(reader_.Position()), "stream ends inside a start code");
        cut_short_ = true;
        content_end_ = reader_.Position() + static_cast<std::int64_t>(available);
      }
      reader_.Advance(available);
      return false;
    }
    const std::uint8_t* p = reader_.Data();
    if (!IsStartCodeAt(std::span<const std::uint8_t>(p, available), 0)) {
      Resynchronize();
      continue;
    }
    const std::uint8_t code = p[3];
    if (code == kPackCode) {
      if (!SkipPackHeader()) Resynchronize();
    } else if (code == kEndCode) {
      // An end code right after the stream's bytes is its own; one after zero
      // bytes (an end code added after a track's empty sectors) is not.
      const bool follows = reader_.Position() == content_end_;
      reader_.Advance(4);
      if (follows) content_end_ = reader_.Position();
    } else if (code >= kSystemHeaderCode) {
      if (ReadPacket(payload)) return true;
    } else {
      damage_.Report(FileOffset(reader_.Position()), "start code where a pack or packet should begin");
      reader_.Advance(1);
      Resynchronize();
    }
  }
}

bool VideoPacketDemuxer::SkipPackHeader() {
  const std::int64_t start = reader_.Position();
  const std::size_t available = reader_.Ensure(kMaxPackHeaderSize);
  const std::optional<PackHeader> header = ParsePackHeader({reader_.Data(), available});
  if (!header) {
    // Fewer bytes than asked for: the stream ends here.
    cut_short_ = cut_short_ || available < kMaxPackHeaderSize;
    damage_.Report(FileOffset(start),
                   available < kPackHeaderSize ? "stream ends inside a pack header" : "damaged pack header");
    reader_.Advance(1);
    return false;
  }
  if (pack_logical_ >= 0) pack_size_before_ = start - pack_logical_;
  pack_logical_ = start;
  reader_.Advance(header->size);
  content_end_ = reader_.Position();
  // A pack header with no room for a packet or an end code after it: the file was cut short there.
  const std::size_t after = reader_.Ensure(kPacketHeaderSize);
  if (after < static_cast<std::size_t>(kPacketHeaderSize) && !StartsWith({reader_.Data(), after}, kEndCodeBytes)) {
    damage_.Report(FileOffset(start), "stream ends after a pack header");
    cut_short_ = true;
  }
  return true;
}

bool VideoPacketDemuxer::ReadPacket(VideoPayload& payload) {
  const std::int64_t start = reader_.Position();
  const std::uint8_t code = reader_.Data()[3];
  std::size_t available = reader_.Ensure(kPacketHeaderSize);
  if (available < static_cast<std::size_t>(kPacketHeaderSize)) {
    damage_.Report(FileOffset(start), "stream ends inside a packet header");
    cut_short_ = true;
    reader_.Advance(available);
    return false;
  }
  const int total = kPacketHeaderSize + LengthFieldOf(reader_.Data());
  available = reader_.Ensure(static_cast<std::size_t>(total));
  const bool followed = IsVideoStream(code) && (stream_code_ == 0 || code == stream_code_);
  if (available < static_cast<std::size_t>(total)) {
    damage_.Report(FileOffset(start), "stream ends inside a packet");
    cut_short_ = true;
  }
  // A cut-short packet still gives what it holds.
  const int present = static_cast<int>(available);
  content_end_ = start + present;
  int payload_start = -1;
  if (followed) {
    const std::optional<PacketHeader> header =
        ParsePacketHeader(std::span<const std::uint8_t>(reader_.Data(), static_cast<std::size_t>(present)));
    if (header) {
      payload_start = static_cast<int>(header->payload_offset);
    } else {
      damage_.Report(FileOffset(start), "damaged video packet header");
    }
  }
  if (payload_start < 0 || payload_start == present) {
    reader_.Advance(static_cast<std::size_t>(present));
    return false;
  }
  stream_code_ = code;
  payload.data = reader_.Data() + payload_start;
  payload.size = static_cast<std::size_t>(present - payload_start);
  payload.logical = start + payload_start;
  payload.pack_logical = pack_logical_ >= 0 ? pack_logical_ : start;
  // The payload stays in the buffer until the reader is next asked for bytes.
  reader_.Advance(static_cast<std::size_t>(present));
  return true;
}

void VideoPacketDemuxer::Resynchronize() {
  const std::int64_t from = reader_.Position();
  bool only_zeros = true;
  for (;;) {
    // A small window: the bytes passed over are mostly an empty sector's,
    // and a large one would have the reader move what it holds more often.
    const std::size_t available = reader_.Ensure(kResynchronizeWindow);
    if (available < 4) {
      only_zeros =
          only_zeros && std::all_of(reader_.Data(), reader_.Data() + available, [](std::uint8_t b) { return b == 0; });
      reader_.Advance(available);
      break;
    }
    const std::uint8_t* p = reader_.Data();
    const std::size_t found = FindStartCode(std::span<const std::uint8_t>(p, available), 0, [](std::uint8_t code) {
                                return code == kPackCode || code == kEndCode;
                              }).value_or(available);
    const std::size_t skipped = found < available ? found : available - 3;
    only_zeros = only_zeros && std::all_of(p, p + skipped, [](std::uint8_t b) { return b == 0; });
    reader_.Advance(skipped);
    if (found < available) break;
  }
  // Zero bytes may pad the room before a pack or an end code.
  if (!only_zeros && reader_.Position() > from) {
    damage_.Report(FileOffset(from), "bytes that are no pack or packet");
    content_end_ = reader_.Position();
  }
}

std::int64_t VideoPacketDemuxer::StreamEnd() const {
  if (pack_logical_ < 0 || pack_size_before_ <= 0) return content_end_;
  return std::max(content_end_, std::min(pack_logical_ + pack_size_before_, reader_.Position()));
}

}  // namespace splicery
