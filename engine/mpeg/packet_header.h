// The header fields of a packet after its start code and length: stuffing,
// the STD buffer field, and the time stamps or the marker of none. An
// MPEG-2 PES header is told apart by its flags and passed over whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace splicery {

// Offsets count from the first byte of the packet's start code.
struct PacketHeader {
  std::size_t buffer_field_offset = 0;  // 0 when it has none
  // The time stamps as they lie: a PTS (5 bytes), a PTS and a DTS (10) or
  // the marker of none (1); none of them in an MPEG-2 header.
  std::size_t stamps_offset = 0;
  std::size_t stamps_size = 0;
  std::optional<std::uint64_t> pts;  // in 90 kHz ticks
  std::size_t payload_offset = 0;
  bool mpeg2 = false;
};

// The header of the packet whose bytes (or as many of them as there are)
// `packet` holds; none when it is damaged or does not fit them.
std::optional<PacketHeader> ParsePacketHeader(std::span<const std::uint8_t> packet);

// A 33-bit time stamp as a packet header holds it.
std::uint64_t TimeStampOf(std::span<const std::uint8_t, 5> stamp);

}  // namespace splicery
