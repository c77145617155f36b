// A system header's fields: the rate, audio and video bounds and each
// stream's buffer bound, read the one way every layer above needs them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace splicery {

// Each stream's entry after the fixed fields: its id and its buffer bound.
inline constexpr std::size_t kSystemHeaderStreamEntrySize = 3;

struct SystemBounds {
  std::uint32_t rate_bound = 0;     // 22 bits, in units of 50 bytes per second
  int audio_bound = 0;              // 6 bits
  int video_bound = 0;              // 5 bits
  std::vector<std::uint8_t> fixed;  // the header's bytes as they are
  // A stream's buffer bound in bytes, and its entry's place in `fixed`.
  std::map<std::uint8_t, std::pair<std::int64_t, std::size_t>> buffers;
};

// The header whose bytes, start code to last entry, are `header`; none when
// it cannot be read.
std::optional<SystemBounds> ParseSystemHeader(std::span<const std::uint8_t> header);

// A buffer size field, in a system header's stream entry or a packet's STD
// field: a scale bit (128 or 1024 bytes) and 13 bits of size.
std::int64_t BufferSizeBytes(std::uint8_t high, std::uint8_t low);

}  // namespace splicery
