#include "mpeg/start_code_scanner.h"

#include <emmintrin.h>

namespace splicery {

namespace {

constexpr std::size_t kBlock = 16;

__m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Where among the sixteen positions from `at` two zero bytes begin; reads 17 bytes.
__m128i ZeroPairs(const std::uint8_t* at) {
  return _mm_cmpeq_epi8(_mm_or_si128(Load(at), Load(at + 1)), _mm_setzero_si128());
}

// The positions of the sixteen from `at` where 00, 00 and 01 line up; reads 18 bytes.
unsigned PrefixStarts(const std::uint8_t* at) {
  const __m128i prefix = _mm_and_si128(ZeroPairs(at), _mm_cmpeq_epi8(Load(at + 2), _mm_set1_epi8(1)));
  return static_cast<unsigned>(_mm_movemask_epi8(prefix));
}

// Whether two zero bytes meet among the 65 from `at`: only then may a prefix
// begin in the first 64, which coded bytes seldom allow.
bool MayHoldPrefix(const std::uint8_t* at) {
  const __m128i pairs = _mm_or_si128(_mm_or_si128(ZeroPairs(at), ZeroPairs(at + kBlock)),
                                     _mm_or_si128(ZeroPairs(at + 2 * kBlock), ZeroPairs(at + 3 * kBlock)));
  return _mm_movemask_epi8(pairs) != 0;
}

}  // namespace

std::optional<std::size_t> FindStartCodePrefix(std::span<const std::uint8_t> bytes, std::size_t from,
                                               std::size_t stop) {
  const std::size_t whole = bytes.size() >= kStartCodePrefix.size() ? bytes.size() - kStartCodePrefix.size() + 1 : 0;
  stop = std::min(stop, whole);
  const std::uint8_t* data = bytes.data();
  // Sixty-four positions at a time, passed over unless two zero bytes meet
  // there. A block's last prefix reads two bytes past it, which `stop`
  // leaves room for.
  std::size_t at = from;
  for (; at + 4 * kBlock <= stop; at += 4 * kBlock) {
    if (!MayHoldPrefix(data + at)) continue;
    for (std::size_t part = at; part < at + 4 * kBlock; part += kBlock) {
      if (const unsigned starts = PrefixStarts(data + part))
        return part + static_cast<std::size_t>(__builtin_ctz(starts));
    }
  }
  for (; at + kBlock <= stop; at += kBlock) {
    if (const unsigned starts = PrefixStarts(data + at)) return at + static_cast<std::size_t>(__builtin_ctz(starts));
  }
  for (; at < stop; ++at) {
    if (data[at] == 0x00 && data[at + 1] == 0x00 && data[at + 2] == 0x01) return at;
  }
  return std::nullopt;
}

void StartCodeScanner::Keep(const VideoPayload& payload, std::size_t from) {
  for (std::size_t i = from; i < payload.size; ++i) {
    seam_.push_back(payload.data[i]);
    seam_origins_.push_back({payload.logical + static_cast<std::int64_t>(i), payload.pack_logical});
  }
}

}  // namespace splicery
