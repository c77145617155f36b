#include "mpeg/pack_packets.h"

#include <algorithm>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr int kMaxStuffing = 16;
constexpr std::size_t kStampSize = 5;

bool IsStartCodeAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at + 4 <= bytes.size() && bytes[at] == 0x00 && bytes[at + 1] == 0x00 && bytes[at + 2] == 0x01;
}

std::uint64_t TimeStampOf(const std::uint8_t* s) {
  return (static_cast<std::uint64_t>(s[0] >> 1) & 0x07) << 30 | static_cast<std::uint64_t>(s[1]) << 22 |
         static_cast<std::uint64_t>(s[2] >> 1) << 15 | static_cast<std::uint64_t>(s[3]) << 7 | s[4] >> 1;
}

// Fills in the header fields of an MPEG-1 packet whose bounds are set.
void ReadPacketHeader(std::span<const std::uint8_t> bytes, PacketSpan& packet) {
  const std::size_t end = packet.offset + packet.size;
  std::size_t at = packet.offset + kPacketHeaderSize;
  packet.payload_offset = at;
  // Padding and private stream 2 packets hold no header fields.
  if (packet.stream_code == kPaddingStreamCode || packet.stream_code == kPrivateStream2Code) {
    packet.parsed = true;
    return;
  }
  for (int stuffing = 0; at < end && bytes[at] == kStuffingByte; ++at) {
    if (++stuffing > kMaxStuffing) return;
  }
  if (at < end && (bytes[at] & 0xC0) == 0x40) {
    packet.buffer_field_offset = at;
    at += kBufferFieldSize;
  }
  if (at >= end) return;
  packet.stamps_offset = at;
  const std::uint8_t flags = bytes[at] & 0xF0;
  std::size_t stamps = 0;
  if (flags == 0x20) {
    stamps = kStampSize;
  } else if (flags == 0x30) {
    stamps = 2 * kStampSize;
  } else if (bytes[at] != kNoStampsMarker) {
    return;  // an MPEG-2 header, or damage
  }
  if (stamps == 0) {
    packet.stamps_size = 1;
  } else {
    if (at + stamps > end) return;
    packet.pts = TimeStampOf(bytes.data() + at);
    packet.stamps_size = stamps;
  }
  packet.payload_offset = at + packet.stamps_size;
  packet.parsed = true;
}

// The MPEG-1 pack header's length; none for any other.
std::optional<std::size_t> PackHeaderSize(std::span<const std::uint8_t> bytes) {
  if (!IsStartCodeAt(bytes, 0) || bytes[3] != kPackCode || bytes.size() < kPackHeaderSize) return std::nullopt;
  if ((bytes[4] & 0xF0) != 0x20) return std::nullopt;
  return kPackHeaderSize;
}

}  // namespace

namespace {

// Adds the packets from `pack.header_size` on and sets the pack's size.
void ReadPackets(std::span<const std::uint8_t> bytes, bool fixed_size, PackSpan& pack) {
  std::size_t at = pack.header_size;
  while (IsStartCodeAt(bytes, at) && bytes[at + 3] >= kFirstPacketStreamCode &&
         at + kPacketHeaderSize <= bytes.size()) {
    PacketSpan packet;
    packet.offset = at;
    packet.stream_code = bytes[at + 3];
    packet.size = kPacketHeaderSize + static_cast<std::size_t>(LengthFieldOf(bytes.data() + at));
    if (at + packet.size > bytes.size()) {
      // Runs past the bytes given: in a block the rest stays as it lies,
      // otherwise the pack goes on there.
      pack.continues = !fixed_size;
      break;
    }
    ReadPacketHeader(bytes, packet);
    pack.packets.push_back(packet);
    at += packet.size;
  }
  pack.size = bytes.size();
  if (fixed_size) return;
  if (pack.continues) {
    pack.size = at;
    return;
  }
  // Whatever follows the packets up to the next pack or end code stays with this pack.
  for (std::size_t from = at; from + 4 <= bytes.size(); ++from) {
    if (IsStartCodeAt(bytes, from) && (bytes[from + 3] == kPackCode || bytes[from + 3] == kEndCode)) {
      pack.size = from;
      return;
    }
  }
}

}  // namespace

std::optional<PackSpan> ParsePack(std::span<const std::uint8_t> bytes, bool fixed_size) {
  const std::optional<std::size_t> header = PackHeaderSize(bytes);
  if (!header) return std::nullopt;
  PackSpan pack;
  std::size_t at = *header;
  if (IsStartCodeAt(bytes, at) && bytes[at + 3] == kSystemHeaderCode && at + kSystemHeaderFixedSize <= bytes.size()) {
    const std::size_t length = static_cast<std::size_t>(LengthFieldOf(bytes.data() + at));
    if (at + kSystemHeaderFixedSize + length <= bytes.size()) at += kSystemHeaderFixedSize + length;
  }
  pack.header_size = at;
  ReadPackets(bytes, fixed_size, pack);
  return pack;
}

PackSpan ParseMorePackets(std::span<const std::uint8_t> bytes) {
  PackSpan pack;
  ReadPackets(bytes, false, pack);
  return pack;
}

std::array<std::uint8_t, 5> TimeStampBytes(std::uint8_t prefix, std::uint64_t ticks) {
  return {static_cast<std::uint8_t>(prefix << 4 | ((ticks >> 29) & 0x0E) | 1), static_cast<std::uint8_t>(ticks >> 22),
          static_cast<std::uint8_t>(((ticks >> 14) & 0xFE) | 1), static_cast<std::uint8_t>(ticks >> 7),
          static_cast<std::uint8_t>(((ticks << 1) & 0xFE) | 1)};
}

}  // namespace splicery
