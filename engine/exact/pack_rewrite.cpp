#include "exact/pack_rewrite.h"

#include <vector>

#include "bytes/byte_cursor.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::uint8_t kPtsPrefix = 0x2;

std::vector<std::uint8_t> StampBytes(std::span<const std::uint8_t> pack, const PacketSpan& packet, StampChoice stamps) {
  switch (stamps.kind) {
    case StampChoice::Kind::Original: {
      ByteReader reader(pack);
      reader.Seek(packet.stamps_offset);
      const std::span<const std::uint8_t> original = reader.Read(packet.stamps_size);
      if (original.empty()) break;
      return {original.begin(), original.end()};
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
  ByteWriter writer(pack.subspan(packet.offset, packet.size));
  writer.Write(kStartCodePrefix);
  writer.WriteByte(kPaddingStreamCode);
  writer.WriteBigEndian16(static_cast<std::uint16_t>(packet.size - kPacketHeaderSize));
  writer.Fill(writer.Remaining(), kStuffingByte);
}

void KeepPayload(std::span<std::uint8_t> pack, const PacketSpan& packet, std::size_t from, std::size_t to,
                 StampChoice stamps) {
  if (from >= to) return PadPacket(pack, packet);
  ByteReader reader(pack);
  reader.Seek(packet.payload_offset + from);
  const std::span<const std::uint8_t> kept_bytes = reader.Read(to - from);
  const std::vector<std::uint8_t> kept(kept_bytes.begin(), kept_bytes.end());
  std::vector<std::uint8_t> buffer_field;
  if (packet.buffer_field_offset != 0) {
    reader.Seek(packet.buffer_field_offset);
    const std::span<const std::uint8_t> field = reader.Read(kBufferFieldSize);
    buffer_field.assign(field.begin(), field.end());
  }
  std::vector<std::uint8_t> stamp_bytes = StampBytes(pack, packet, stamps);
  const auto new_size = [&] { return kPacketHeaderSize + buffer_field.size() + stamp_bytes.size() + kept.size(); };
  if (new_size() > packet.size) stamp_bytes = {kNoStampsMarker};
  // What is left over: stuffing in the header when too short for a padding packet.
  const std::size_t rest = packet.size - new_size();
  const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;

  ByteWriter writer(pack.subspan(packet.offset, packet.size));
  writer.Seek(kPacketHeaderSize);
  writer.Fill(stuffing, kStuffingByte);
  writer.Write(buffer_field);
  writer.Write(stamp_bytes);
  writer.Write(kept);
  const std::size_t written = writer.Position();
  writer.Seek(kPacketHeaderSize - 2);
  writer.WriteBigEndian16(static_cast<std::uint16_t>(written - kPacketHeaderSize));
  if (rest >= kPacketHeaderSize) {
    PacketSpan padding;
    padding.offset = packet.offset + written;
    padding.size = rest;
    PadPacket(pack, padding);
  }
}

}  // namespace splicery
