#include "mpeg/start_code_scanner.h"

#include <emmintrin.h>

namespace splicery {

namespace {

constexpr std::size_t kBlock = 16;

}  // namespace

std::optional<std::size_t> FindStartCodePrefix(std::span<const std::uint8_t> bytes, std::size_t from,
                                               std::size_t stop) {
  const std::size_t whole = bytes.size() >= kStartCodePrefix.size() ? bytes.size() - kStartCodePrefix.size() + 1 : 0;
  stop = std::min(stop, whole);
  const std::uint8_t* data = bytes.data();
  // Sixteen positions at a time: where 00, 00 and 01 line up. A block's
  // last prefix reads two bytes past it, which `stop` leaves room for.
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  std::size_t at = from;
  for (; at + kBlock <= stop; at += kBlock) {
    const auto shifted = [&](std::size_t by) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + by));
    };
    const __m128i prefix =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(shifted(0), zero), _mm_cmpeq_epi8(shifted(1), zero)),
                      _mm_cmpeq_epi8(shifted(2), one));
    const auto starts = static_cast<unsigned>(_mm_movemask_epi8(prefix));
    if (starts != 0) return at + static_cast<std::size_t>(__builtin_ctz(starts));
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
