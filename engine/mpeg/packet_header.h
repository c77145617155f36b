// The header fields of a packet after its start code and length: in MPEG-1
// stuffing, the STD buffer field, and the time stamps or the marker of none;
// in an MPEG-2 PES header, told apart by its flags, the time stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bytes/byte_cursor.h"

namespace splicery {

// Offsets count from the first byte of the packet's start code.
struct PacketHeader {
  std::size_t buffer_field_offset = 0;  // 0 when it has none
  // The time stamps as they lie: a PTS (5 bytes), a PTS and a DTS (10) or
  // in MPEG-1 the marker of none (1).
  std::size_t stamps_offset = 0;
  std::size_t stamps_size = 0;
  std::optional<std::uint64_t> pts;  // in 90 kHz ticks
  std::size_t payload_offset = 0;
  bool mpeg2 = false;
  std::size_t mpeg2_flags_offset = 0;  // of the PES header's first flags byte
};

// In an MPEG-2 PES header: the flags bytes and the header data length.
inline constexpr std::size_t kMpeg2PesFixedSize = 3;

// The header of the packet whose bytes (or as many of them as there are)
// `packet` holds; none when it is damaged or does not fit them.
std::optional<PacketHeader> ParsePacketHeader(std::span<const std::uint8_t> packet);

// The header fields of a packet this program writes.
struct PacketFields {
  bool mpeg2 = false;
  std::uint8_t mpeg2_flags = 0x80;         // an MPEG-2 header's first flags byte
  std::vector<std::uint8_t> buffer_field;  // MPEG-1 only; empty for none
  std::vector<std::uint8_t> stamps;        // a PTS (5 bytes), a PTS and a DTS (10), or empty
};

// The bytes the fields take after the start code and length, without stuffing.
std::size_t PacketFieldsSize(const PacketFields& fields);

// Writes the fields with `stuffing` bytes (at most 16 in MPEG-1, 32 in MPEG-2).
void WritePacketFields(ByteWriter& writer, const PacketFields& fields, std::size_t stuffing);

// A 33-bit time stamp as a packet header holds it.
std::uint64_t TimeStampOf(std::span<const std::uint8_t, 5> stamp);

}  // namespace splicery
