/*
 * Finds byte patterns by comparing at one offset after another.
 */
#include "faithful/find_pattern.h"

#include <cstring>

#include "mpeg/stream_syntax.h"

namespace splicery {

// The caller must keep `candidates` + `length` - 1 bytes readable; a count of zero or less gives
// -1.
int FindPattern(const std::uint8_t* buffer, int candidates, const std::uint8_t* pattern, int length) {
  for (int i = 0; i < candidates; ++i) {
    if (std::memcmp(buffer + i, pattern, static_cast<std::size_t>(length)) == 0) return i;
  }
  return -1;
}

int FindPackStart(std::span<const std::uint8_t> block) {
  // A 3-byte block gives 3 - 4 + 1 = 0 candidates, so nothing is read.
  const int candidates = CandidatesWithin(kPackSearchCandidates, static_cast<int>(block.size()), kPackStartCode.size());
  return FindPattern(block.data(), candidates, kPackStartCode.data(), kPackStartCode.size());
}

}  // namespace splicery
