/*
 * Finds the first match of a byte pattern by trying each start offset in turn.
 */
#include <cstring>

#include "stream_engine.h"

namespace splicery {

// Up to candidates + length - 1 bytes of the buffer are read, so they must exist.
int FindPattern(const std::uint8_t* buffer, int candidates, const std::uint8_t* pattern, int length) {
  for (int i = 0; i < candidates; ++i) {
    if (std::memcmp(buffer + i, pattern, static_cast<std::size_t>(length)) == 0) return i;
  }
  return -1;
}

int FindPackStart(const WorkBuffer& buffer) {
  const int candidates = CandidatesWithin(kPackSearchCandidates, buffer.Filled(), kPackStartCode.size());
  return FindPattern(buffer.Bytes(), candidates, kPackStartCode.data(), kPackStartCode.size());
}

}  // namespace splicery
