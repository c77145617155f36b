#include "mpeg/packet_header.h"

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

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

// Where the P-STD buffer field of an MPEG-2 PES header lies (its two bytes
// laid out as an MPEG-1 packet's STD buffer field), from `after_stamps` on
// before the payload; 0 when it has none.
std::size_t PStdBufferOffset(std::span<const std::uint8_t> packet, std::size_t flags_at, std::size_t after_stamps,
                             std::size_t payload_offset) {
  const std::uint8_t flags = packet[flags_at + 1];
  if ((flags & 0x01) == 0) return 0;  // no PES extension
  // ESCR, ES rate, trick mode, additional copy info, CRC: each there when its flag says.
  std::size_t at = after_stamps + ((flags & 0x20) ? 6 : 0) + ((flags & 0x10) ? 3 : 0) + ((flags & 0x08) ? 1 : 0) +
                   ((flags & 0x04) ? 1 : 0) + ((flags & 0x02) ? 2 : 0);
  if (at >= payload_offset) return 0;
  const std::uint8_t extension = packet[at++];
  if (extension & 0x80) at += 16;  // private data
  if (extension & 0x40) {          // a pack header field, after its length
    if (at >= payload_offset) return 0;
    at += 1 + packet[at];
  }
  if (extension & 0x20) at += 2;  // program packet sequence counter
  if ((extension & 0x10) == 0 || at + kBufferFieldSize > payload_offset) return 0;
  return (packet[at] & 0xC0) == 0x40 ? at : 0;
}

// Reads an MPEG-2 PES header whose first flags byte is at `at`.
std::optional<PacketHeader> ReadMpeg2Header(std::span<const std::uint8_t> packet, std::size_t at, PacketHeader header) {
  if (at + kMpeg2PesFixedSize > packet.size()) return std::nullopt;
  header.mpeg2 = true;
  header.mpeg2_flags_offset = at;
  header.payload_offset = at + kMpeg2PesFixedSize + packet[at + 2];
  if (header.payload_offset > packet.size()) return std::nullopt;
  const int stamp_flags = packet[at + 1] >> 6;
  header.stamps_offset = at + kMpeg2PesFixedSize;
  header.stamps_size = stamp_flags == 2 ? kTimeStampSize : stamp_flags == 3 ? 2 * kTimeStampSize : 0;
  if (header.stamps_offset + header.stamps_size > header.payload_offset) return std::nullopt;
  if (header.stamps_size != 0) header.pts = TimeStampOf(packet.subspan(header.stamps_offset).first<kTimeStampSize>());
  header.buffer_field_offset =
      PStdBufferOffset(packet, at, header.stamps_offset + header.stamps_size, header.payload_offset);
  return header;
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
  if ((packet[at] & 0xC0) == 0x80) return ReadMpeg2Header(packet, at, header);
  if (!ReadStamps(packet, at, header)) return std::nullopt;
  return header;
}

std::size_t PacketFieldsSize(const PacketFields& fields) {
  if (fields.mpeg2) return kMpeg2PesFixedSize + fields.stamps.size();
  return fields.buffer_field.size() + (fields.stamps.empty() ? 1 : fields.stamps.size());
}

void WritePacketFields(ByteWriter& writer, const PacketFields& fields, std::size_t stuffing) {
  if (fields.mpeg2) {
    // PTS_DTS_flags: '10' for a PTS, '11' for a PTS and a DTS.
    const std::uint8_t stamp_flags = fields.stamps.empty() ? 0 : fields.stamps.size() == kTimeStampSize ? 0x80 : 0xC0;
    writer.WriteByte(fields.mpeg2_flags);
    writer.WriteByte(stamp_flags);
    writer.WriteByte(static_cast<std::uint8_t>(fields.stamps.size() + stuffing));
    writer.Write(fields.stamps);
    writer.Fill(stuffing, kStuffingByte);
    return;
  }
  writer.Fill(stuffing, kStuffingByte);
  writer.Write(fields.buffer_field);
  if (fields.stamps.empty()) {
    writer.WriteByte(kNoStampsMarker);
  } else {
    writer.Write(fields.stamps);
  }
}

std::uint64_t TimeStampOf(std::span<const std::uint8_t, 5> s) {
  return (static_cast<std::uint64_t>(s[0] >> 1) & 0x07) << 30 | static_cast<std::uint64_t>(s[1]) << 22 |
         static_cast<std::uint64_t>(s[2] >> 1) << 15 | static_cast<std::uint64_t>(s[3]) << 7 | s[4] >> 1;
}

}  // namespace splicery
