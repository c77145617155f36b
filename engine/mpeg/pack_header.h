// The pack header of an MPEG-1 system stream (12 bytes) or of an MPEG-2
// program stream (14 bytes and up to 7 stuffing bytes), read the same way
// wherever a pack starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace splicery {

// The most bytes a pack header takes: an MPEG-2 one with all its stuffing.
inline constexpr std::size_t kMaxPackHeaderSize = 14 + 7;

struct PackHeader {
  std::size_t size = 0;  // with its stuffing
  bool mpeg2 = false;
  std::uint64_t scr = 0;  // the system clock reference's 90 kHz part
};

// The pack header at the start of `bytes`; none when they do not start with
// a sound one or end inside it.
std::optional<PackHeader> ParsePackHeader(std::span<const std::uint8_t> bytes);

// Writes `scr` (its 33 bits) into the sound pack header at the start of
// `bytes`, in its own system layer; an MPEG-2 header keeps its extension.
void SetPackClockReference(std::span<std::uint8_t> bytes, const PackHeader& header, std::uint64_t scr);

// How many bytes of the pack come up to the end of its clock reference: the
// reference is the time that byte arrives.
inline std::size_t ClockReferenceEnd(const PackHeader& header) { return header.mpeg2 ? 9 : 8; }

// The mux rate a pack header gives, in bytes per second.
std::int64_t PackMuxRate(std::span<const std::uint8_t> bytes, const PackHeader& header);

// The 90 kHz ticks a pack of `bytes` takes to arrive at `rate` bytes per
// second, rounded up and at least 1; 1 for no rate.
std::int64_t PackTicks(std::int64_t bytes, std::int64_t rate);

}  // namespace splicery
