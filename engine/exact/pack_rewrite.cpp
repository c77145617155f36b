/*
 * Rewrites single packets in place without moving their neighbours. Header fields and payload to
 * be kept are first copied out, then written back from the packet's start, and the bytes gained
 * become header stuffing or a padding packet. Padding a packet that keeps nothing, a leftover
 * piece or a system header goes through the same routine.
 */
#include "exact/pack_rewrite.h"

#include <algorithm>
#include <vector>

#include "bytes/byte_cursor.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The four bits that open a time stamp field; this value marks a PTS with no DTS after it.
constexpr std::uint8_t kPtsPrefix = 0x2;
// A PTS followed by a DTS, and the DTS.
constexpr std::uint8_t kPtsBeforeDtsPrefix = 0x3;
constexpr std::uint8_t kDtsPrefix = 0x1;

// Returns a copy, so the bytes survive when the packet they came from is overwritten.
std::vector<std::uint8_t> BytesAt(std::span<const std::uint8_t> pack, std::size_t offset, std::size_t size) {
  ByteReader reader(pack);
  reader.Seek(offset);
  const std::span<const std::uint8_t> bytes = reader.Read(size);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> StampBytes(std::span<const std::uint8_t> pack, const PacketSpan& packet, StampChoice stamps) {
  switch (stamps.kind) {
    case StampChoice::Kind::Original:
      // Without a full stamp to copy, the packet ends up with none.
      if (packet.stamps_size < kTimeStampSize) break;
      return BytesAt(pack, packet.stamps_offset, packet.stamps_size);
    case StampChoice::Kind::Fresh: {
      if (!stamps.dts) {
        const auto bytes = TimeStampBytes(kPtsPrefix, stamps.pts);
        return {bytes.begin(), bytes.end()};
      }
      const auto shown = TimeStampBytes(kPtsBeforeDtsPrefix, stamps.pts);
      const auto decoded = TimeStampBytes(kDtsPrefix, *stamps.dts);
      std::vector<std::uint8_t> bytes(shown.begin(), shown.end());
      bytes.insert(bytes.end(), decoded.begin(), decoded.end());
      return bytes;
    }
    case StampChoice::Kind::None:
      break;
  }
  return {};
}

// The packet's own header fields with the stamps chosen.
PacketFields FieldsOf(std::span<const std::uint8_t> pack, const PacketSpan& packet, StampChoice stamps) {
  PacketFields fields;
  fields.mpeg2 = packet.mpeg2;
  if (packet.mpeg2) fields.mpeg2_flags = pack[packet.mpeg2_flags_offset];
  // Offset 0 stands for a packet without the field.
  if (packet.buffer_field_offset != 0)
    fields.buffer_field = BytesAt(pack, packet.buffer_field_offset, kBufferFieldSize);
  fields.stamps = StampBytes(pack, packet, stamps);
  return fields;
}

}  // namespace

void PadPacket(std::span<std::uint8_t> pack, const PacketSpan& packet) {
  ByteWriter writer(pack.subspan(packet.offset, packet.size));
  writer.Write(kStartCodePrefix);
  writer.WriteByte(kPaddingStreamCode);
  // The length counts what follows the header: a packet of 100 bytes gets 94. A size below the
  // header's would wrap around here.
  writer.WriteBigEndian16(static_cast<std::uint16_t>(packet.size - kPacketHeaderSize));
  writer.Fill(writer.Remaining(), kStuffingByte);
}

void PadSystemHeader(std::span<std::uint8_t> pack) {
  const std::optional<PackHeader> header = ParsePackHeader(pack);
  // The size test comes before the code and length bytes are read, so a short pack is left as it
  // is.
  if (!header || !IsStartCodeAt(pack, header->size) || pack.size() < header->size + kSystemHeaderFixedSize ||
      pack[header->size + 3] != kSystemHeaderCode) {
    return;
  }
  PacketSpan system_header;
  system_header.offset = header->size;
  system_header.size = kSystemHeaderFixedSize + (std::size_t{pack[header->size + 4]} << 8 | pack[header->size + 5]);
  // A length that runs past the pack leaves the bytes untouched.
  if (system_header.offset + system_header.size > pack.size()) return;
  PadPacket(pack, system_header);
}

void KeepPayload(std::span<std::uint8_t> pack, const PacketSpan& packet, std::size_t from, std::size_t to,
                 StampChoice stamps, PayloadPiece skip) {
  // The new header may be longer or shorter than the old one, so the payload is gathered here
  // before anything is written over it.
  std::vector<std::uint8_t> kept;
  const auto keep = [&](std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    const std::vector<std::uint8_t> piece = BytesAt(pack, packet.payload_offset + begin, end - begin);
    kept.insert(kept.end(), piece.begin(), piece.end());
  };
  // Keeping 0 to 100 less 40 to 60 gives 0 to 40 and 60 to 100. A skip outside the kept range
  // leaves one of the two pieces empty or both harmless, as keep ignores reversed bounds.
  if (skip.begin < skip.end) {
    keep(from, std::min(to, skip.begin));
    keep(std::max(from, skip.end), to);
  } else {
    keep(from, to);
  }
  if (kept.empty()) return PadPacket(pack, packet);
  PacketFields fields = FieldsOf(pack, packet, stamps);
  // Worked out anew at each call, since the stamps in the fields may shrink between calls.
  const auto new_size = [&] { return kPacketHeaderSize + PacketFieldsSize(fields) + kept.size(); };
  if (new_size() > packet.size && stamps.dts) {
    fields.stamps = StampBytes(pack, packet, {stamps.kind, stamps.pts, std::nullopt});
  }
  // Payload goes before stamps: they are dropped so that the new size fits, or the subtraction for
  // the rest would wrap around.
  if (new_size() > packet.size) fields.stamps.clear();
  // What is left over: stuffing in the header when too short for a padding packet.
  const std::size_t rest = packet.size - new_size();
  // With 4 bytes left, all 4 become stuffing; with 40 left, none do, and a padding packet of 40
  // bytes with length 34 follows.
  const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;

  ByteWriter writer(pack.subspan(packet.offset, packet.size));
  writer.Seek(kPacketHeaderSize);
  WritePacketFields(writer, fields, stuffing);
  writer.Write(kept);
  const std::size_t written = writer.Position();
  // The length is filled in last, once the end of the payload is known. It covers any stuffing but
  // not the padding packet, which has its own header.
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
