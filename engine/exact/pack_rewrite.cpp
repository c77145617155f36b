#include "exact/pack_rewrite.h"

#include <algorithm>
#include <vector>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::uint8_t kPtsPrefix = 0x2;

void WriteLength(std::uint8_t* header, std::size_t length) {
  header[4] = static_cast<std::uint8_t>(length >> 8);
  header[5] = static_cast<std::uint8_t>(length & 0xFF);
}

std::vector<std::uint8_t> StampBytes(std::span<const std::uint8_t> pack, const PacketSpan& packet, StampChoice stamps) {
  switch (stamps.kind) {
    case StampChoice::Kind::Original: {
      const auto from = pack.begin() + static_cast<std::ptrdiff_t>(packet.stamps_offset);
      return {from, from + static_cast<std::ptrdiff_t>(packet.stamps_size)};
    }
    case StampChoice::Kind::Fresh: {
      const auto bytes = TimeStampBytes(kPtsPrefix, stamps.pts);
      return {bytes.begin(), bytes.end()};
    }
    case StampChoice::Kind::None:
      break;
  }
  return {kNoStampsMarker};
}

}  // namespace

void PadPacket(std::span<std::uint8_t> pack, const PacketSpan& packet) {
  std::uint8_t* start = pack.data() + packet.offset;
  start[3] = kPaddingStreamCode;
  WriteLength(start, packet.size - kPacketHeaderSize);
  std::fill(start + kPacketHeaderSize, start + packet.size, kStuffingByte);
}

void KeepPayload(std::span<std::uint8_t> pack, const PacketSpan& packet, std::size_t from, std::size_t to,
                 StampChoice stamps) {
  if (from >= to) return PadPacket(pack, packet);
  const auto payload = pack.begin() + static_cast<std::ptrdiff_t>(packet.payload_offset);
  const std::vector<std::uint8_t> kept(payload + static_cast<std::ptrdiff_t>(from),
                                       payload + static_cast<std::ptrdiff_t>(to));
  std::vector<std::uint8_t> buffer_field;
  if (packet.buffer_field_offset != 0) {
    const auto field = pack.begin() + static_cast<std::ptrdiff_t>(packet.buffer_field_offset);
    buffer_field.assign(field, field + kBufferFieldSize);
  }
  std::vector<std::uint8_t> stamp_bytes = StampBytes(pack, packet, stamps);
  const auto new_size = [&] { return kPacketHeaderSize + buffer_field.size() + stamp_bytes.size() + kept.size(); };
  if (new_size() > packet.size) stamp_bytes = {kNoStampsMarker};
  // What is left over: stuffing in the header when too short for a padding packet.
  const std::size_t rest = packet.size - new_size();
  const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;

  std::uint8_t* out = pack.data() + packet.offset;
  std::uint8_t* at = out + kPacketHeaderSize;
  at = std::fill_n(at, stuffing, kStuffingByte);
  at = std::copy(buffer_field.begin(), buffer_field.end(), at);
  at = std::copy(stamp_bytes.begin(), stamp_bytes.end(), at);
  at = std::copy(kept.begin(), kept.end(), at);
  WriteLength(out, static_cast<std::size_t>(at - out) - kPacketHeaderSize);
  if (rest >= kPacketHeaderSize) {
    PacketSpan padding;
    padding.offset = static_cast<std::size_t>(at - pack.data());
    padding.size = rest;
    std::copy(kStartCodePrefix.begin(), kStartCodePrefix.end(), at);
    PadPacket(pack, padding);
  }
}

}  // namespace splicery
