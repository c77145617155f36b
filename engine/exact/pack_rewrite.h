// Changes to one packet inside its pack that keep the pack's size: a packet
// turned into padding, or cut down to part of its payload with a padding
// packet (or stuffing bytes) filling what it gave up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/pack_packets.h"

namespace splicery {

// The time stamps a cut-down packet carries.
struct StampChoice {
  enum class Kind { Original, Fresh, None };
  Kind kind = Kind::None;
  std::uint64_t pts = 0;  // for Fresh
  // For Fresh: a picture decoded before it is shown has a DTS as well.
  std::optional<std::uint64_t> dts = std::nullopt;
};

// Makes the packet at `packet` in `pack` a padding packet of the same size.
void PadPacket(std::span<std::uint8_t> pack, const PacketSpan& packet);

// Payload bytes [begin, end) of a packet, counted from its payload's first byte.
struct PayloadPiece {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Keeps payload bytes [from, to) of the packet, less `skip`, under a header
// with the same STD buffer field and the stamps chosen; a fresh DTS that
// does not fit gives way to the PTS alone, a fresh PTS to none. Nothing kept pads the packet.
void KeepPayload(std::span<std::uint8_t> pack, const PacketSpan& packet, std::size_t from, std::size_t to,
                 StampChoice stamps, PayloadPiece skip = {});

// Turns the system header after the pack header at the start of `pack`, if
// there is one, into a padding packet of its size: a stream joined from
// many sources has one system header, at its start.
void PadSystemHeader(std::span<std::uint8_t> pack);

// Marks the group of pictures whose header's flag byte this is as one whose
// first B pictures lost the picture they refer back to.
inline void SetBrokenLink(std::uint8_t& gop_flags_byte) { gop_flags_byte |= 0x20; }

}  // namespace splicery
