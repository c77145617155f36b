// Byte-pattern search over what a read placed in the work buffer.
#pragma once

#include <cstdint>
#include <span>

namespace splicery {

// Smallest offset i, 0 <= i < candidates, at which `length` bytes of the
// buffer equal the pattern; -1 when there is none.
int FindPattern(const std::uint8_t* buffer, int candidates, const std::uint8_t* pattern, int length);

// Offsets of a full work buffer at which a pack start code is looked for.
inline constexpr int kPackSearchCandidates = 2996;

// The number of offsets at which a pattern of `length` bytes lies wholly
// inside the first `filled` bytes, at most `limit`.
constexpr int CandidatesWithin(int limit, int filled, int length) {
  const int fitting = filled - length + 1;
  return fitting < limit ? fitting : limit;
}

// The first pack start code among the first kPackSearchCandidates offsets of
// `block`; -1 when there is none.
int FindPackStart(std::span<const std::uint8_t> block);

}  // namespace splicery
