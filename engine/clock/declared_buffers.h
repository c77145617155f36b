// The buffer sizes a stream declares: each system header's bound for a
// stream (or for every stream of a kind), and a packet's STD field for its
// own stream.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "mpeg/pack_packets.h"

namespace splicery {

class DeclaredBuffers {
 public:
  // Takes in the bounds of the pack's system header, if it has one; returns them.
  std::map<std::uint8_t, std::int64_t> ReadSystemHeader(std::span<const std::uint8_t> pack, const PackSpan& layout);
  // The bound the system headers so far give the stream, its own or its kind's.
  std::optional<std::int64_t> For(std::uint8_t stream) const;

 private:
  std::map<std::uint8_t, std::int64_t> bounds_;
};

// The size a packet's STD buffer field gives, if it has one.
std::optional<std::int64_t> PacketBufferSize(std::span<const std::uint8_t> pack, const PacketSpan& packet);

}  // namespace splicery
