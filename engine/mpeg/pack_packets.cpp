#include "mpeg/pack_packets.h"

#include <algorithm>

#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::size_t kUsualPacketsPerPack = 4;

// Fills in the header fields of a packet whose bounds are set.
void ReadPacketHeader(std::span<const std::uint8_t> bytes, PacketSpan& packet) {
  packet.payload_offset = packet.offset + kPacketHeaderSize;
  // Padding and private stream 2 packets hold no header fields.
  if (packet.stream_code == kPaddingStreamCode || packet.stream_code == kPrivateStream2Code) {
    packet.parsed = true;
    return;
  }
  const std::optional<PacketHeader> header = ParsePacketHeader(bytes.subspan(packet.offset, packet.size));
  if (!header) return;
  packet.buffer_field_offset = header->buffer_field_offset == 0 ? 0 : packet.offset + header->buffer_field_offset;
  packet.stamps_offset = packet.offset + header->stamps_offset;
  packet.stamps_size = header->stamps_size;
  packet.pts = header->pts;
  if (header->pts && header->stamps_size == 2 * kTimeStampSize) {
    packet.dts = TimeStampOf(bytes.subspan(packet.stamps_offset + kTimeStampSize).first<kTimeStampSize>());
  }
  packet.payload_offset = packet.offset + header->payload_offset;
  packet.mpeg2 = header->mpeg2;
  packet.mpeg2_flags_offset = packet.offset + header->mpeg2_flags_offset;
  packet.parsed = true;
}

// Adds the packets from `pack.header_size` on and sets the pack's size.
void ReadPackets(std::span<const std::uint8_t> bytes, bool fixed_size, bool stream_ends, PackSpan& pack) {
  // Room for the packets most packs hold, taken once.
  pack.packets.reserve(kUsualPacketsPerPack);
  std::size_t at = pack.header_size;
  for (;;) {
    // The next pack or an end code ends this one.
    if (IsStartCodeAt(bytes, at) && bytes[at + 3] < kFirstPacketStreamCode) break;
    if (at + kPacketHeaderSize > bytes.size()) {
      // The bytes given end between packets: the pack may go on after them.
      pack.continues = !fixed_size && !stream_ends && at > pack.header_size;
      break;
    }
    if (!IsStartCodeAt(bytes, at)) break;
    PacketSpan packet;
    packet.offset = at;
    packet.stream_code = bytes[at + 3];
    packet.size = kPacketHeaderSize + static_cast<std::size_t>(LengthFieldOf(bytes.data() + at));
    if (at + packet.size > bytes.size() && stream_ends) {
      packet.size = bytes.size() - at;
      packet.cut_short = true;
    } else if (at + packet.size > bytes.size()) {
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
  const std::optional<std::size_t> next =
      FindStartCode(bytes, at, [](std::uint8_t code) { return code == kPackCode || code == kEndCode; });
  if (next) pack.size = *next;
}

}  // namespace

std::optional<PackSpan> ParsePack(std::span<const std::uint8_t> bytes, bool fixed_size, bool stream_ends) {
  const std::optional<PackHeader> header = ParsePackHeader(bytes);
  if (!header) return std::nullopt;
  PackSpan pack;
  pack.pack_header_size = header->size;
  pack.mpeg2 = header->mpeg2;
  pack.scr = header->scr;
  std::size_t at = header->size;
  if (IsStartCodeAt(bytes, at) && bytes[at + 3] == kSystemHeaderCode && at + kSystemHeaderFixedSize <= bytes.size()) {
    const std::size_t length = static_cast<std::size_t>(LengthFieldOf(bytes.data() + at));
    if (at + kSystemHeaderFixedSize + length <= bytes.size()) at += kSystemHeaderFixedSize + length;
  }
  pack.header_size = at;
  ReadPackets(bytes, fixed_size, stream_ends, pack);
  return pack;
}

PackSpan ParseMorePackets(std::span<const std::uint8_t> bytes, bool stream_ends) {
  PackSpan pack;
  ReadPackets(bytes, false, stream_ends, pack);
  return pack;
}

std::array<std::uint8_t, 5> TimeStampBytes(std::uint8_t prefix, std::uint64_t ticks) {
  return {static_cast<std::uint8_t>(prefix << 4 | ((ticks >> 29) & 0x0E) | 1), static_cast<std::uint8_t>(ticks >> 22),
          static_cast<std::uint8_t>(((ticks >> 14) & 0xFE) | 1), static_cast<std::uint8_t>(ticks >> 7),
          static_cast<std::uint8_t>(((ticks << 1) & 0xFE) | 1)};
}

}  // namespace splicery
