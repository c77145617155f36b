#include "mpeg/packet_header.h"

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::size_t kMpeg2PesFixedSize = 3;  // flags, flags, header data length

// Sets the stamps and the payload's start of an MPEG-1 header whose flags byte is at `at`.
bool ReadStamps(std::span<const std::uint8_t> packet, std::size_t at, PacketHeader& header) {
  const std::uint8_t flags = packet[at];
  std::size_t stamps = 0;
  if ((flags & 0xF0) == 0x20) {
    stamps = kTimeStampSize;
  } else if ((flags & 0xF0) == 0x30) {
    stamps = 2 * kTimeStampSize;
  } else if (flags == kNoStampsMarker) {
    stamps = 1;
  } else {
    return false;
  }
  if (at + stamps > packet.size()) return false;
  if (stamps != 1) header.pts = TimeStampOf(packet.subspan(at).first<kTimeStampSize>());
  header.stamps_offset = at;
  header.stamps_size = stamps;
  header.payload_offset = at + stamps;
  return true;
}

}  // namespace

std::optional<PacketHeader> ParsePacketHeader(std::span<const std::uint8_t> packet) {
  PacketHeader header;
  std::size_t at = kPacketHeaderSize;
  for (int stuffing = 0; at < packet.size() && packet[at] == kStuffingByte; ++at) {
    if (++stuffing > kMaxPacketStuffing) return std::nullopt;
  }
  if (at < packet.size() && (packet[at] & 0xC0) == 0x40) {
    header.buffer_field_offset = at;
    at += kBufferFieldSize;
  }
  if (at >= packet.size()) return std::nullopt;
  if ((packet[at] & 0xC0) == 0x80) {
    if (at + kMpeg2PesFixedSize > packet.size()) return std::nullopt;
    header.mpeg2 = true;
    header.payload_offset = at + kMpeg2PesFixedSize + packet[at + 2];
    if (header.payload_offset > packet.size()) return std::nullopt;
    return header;
  }
  if (!ReadStamps(packet, at, header)) return std::nullopt;
  return header;
}

std::uint64_t TimeStampOf(std::span<const std::uint8_t, 5> s) {
  return (static_cast<std::uint64_t>(s[0] >> 1) & 0x07) << 30 | static_cast<std::uint64_t>(s[1]) << 22 |
         static_cast<std::uint64_t>(s[2] >> 1) << 15 | static_cast<std::uint64_t>(s[3]) << 7 | s[4] >> 1;
}

}  // namespace splicery
