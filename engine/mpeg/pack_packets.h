// The packets of one pack (MPEG-1 or MPEG-2) as they lie in its bytes: where each one
// starts, how long it is, where its payload starts and which time stamps
// its header carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace splicery {

inline constexpr std::uint8_t kFirstPacketStreamCode = 0xBC;

struct PacketSpan {
  std::size_t offset = 0;  // of its start code, from the pack's first byte
  std::size_t size = 0;    // start code to last payload byte
  std::uint8_t stream_code = 0;
  std::size_t payload_offset = 0;  // from the pack's first byte
  // The header's STD buffer field (0 when it has none), and its time stamps
  // as they lie there: a PTS (5 bytes), a PTS and a DTS (10) or in MPEG-1
  // the marker of none (1).
  std::size_t buffer_field_offset = 0;
  std::size_t stamps_offset = 0;
  std::size_t stamps_size = 0;
  std::optional<std::uint64_t> pts;  // in 90 kHz ticks
  std::optional<std::uint64_t> dts;  // when the header carries one besides the PTS
  bool parsed = false;               // a header this program reads
  // An MPEG-2 PES header, and the offset of its first flags byte.
  bool mpeg2 = false;
  std::size_t mpeg2_flags_offset = 0;
  // The stream ends inside the packet: `size` counts the bytes there are.
  bool cut_short = false;

  std::size_t PayloadSize() const { return offset + size - payload_offset; }
};

struct PackSpan {
  std::size_t size = 0;              // up to the next pack or end code, or the whole block given
  std::size_t header_size = 0;       // pack header and system header
  std::size_t pack_header_size = 0;  // the pack header alone, with its stuffing
  bool mpeg2 = false;                // an MPEG-2 program stream's pack header
  std::optional<std::uint64_t> scr;  // its clock reference; none for the rest of a pack
  std::vector<PacketSpan> packets;
  // A packet ran past the bytes given: the pack goes on after `size` bytes,
  // where ParseMorePackets takes it up.
  bool continues = false;
};

// The pack at the start of `bytes`; none unless they start with a pack
// header. With `fixed_size`, the pack fills the bytes given (a sector's
// user data); otherwise it ends at the next pack start or end code after its
// packets, or where the bytes end.
// With `stream_ends`, the stream ends with the bytes given: a packet that
// runs past them is cut short.
std::optional<PackSpan> ParsePack(std::span<const std::uint8_t> bytes, bool fixed_size, bool stream_ends = false);

// The rest of a pack that continues, from a packet's start code on.
PackSpan ParseMorePackets(std::span<const std::uint8_t> bytes, bool stream_ends = false);

// A 33-bit time stamp as a packet header writes it, with the given 4-bit prefix.
std::array<std::uint8_t, 5> TimeStampBytes(std::uint8_t prefix, std::uint64_t ticks);

}  // namespace splicery
