/*
 * Merges the system headers of several sources by editing the bytes of the first readable one.
 * JoinedSystemHeaders returns the first source's headers when all sources have the same, and
 * otherwise hands every header to CoveringSystemHeader, which takes in each further one through
 * TakeIn. The parsed bounds and the bytes in `fixed` must change together, since later rounds
 * compare the bounds and the caller gets the bytes.
 */
#include "join/system_header_bounds.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "bytes/byte_cursor.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/system_header.h"

namespace splicery {

namespace {

// A stream entry for a buffer of at least `bytes`, in units of 1024 when 128 would not fit 13 bits.
std::array<std::uint8_t, kSystemHeaderStreamEntrySize> StreamEntry(std::uint8_t stream, std::int64_t bytes) {
  // 8191 units of 128 reach 1048448 bytes; a larger buffer switches to 1024 and sets the 0x20 bit.
  // Sizes round up: 46080 bytes give 360 units, written as C1 68 after the stream code.
  const bool large = (bytes + 127) / 128 > 0x1FFF;
  const std::int64_t units = std::min<std::int64_t>(large ? (bytes + 1023) / 1024 : (bytes + 127) / 128, 0x1FFF);
  return {stream, static_cast<std::uint8_t>(0xC0 | (large ? 0x20 : 0) | units >> 8), static_cast<std::uint8_t>(units)};
}

void TakeIn(SystemBounds& into, const SystemBounds& other) {
  std::vector<std::uint8_t>& bytes = into.fixed;
  into.rate_bound = std::max(into.rate_bound, other.rate_bound);
  // The rate's 22 bits lie between two marker bits: 3528 is written as 80 1B 91.
  bytes[6] = static_cast<std::uint8_t>(0x80 | into.rate_bound >> 15);
  bytes[7] = static_cast<std::uint8_t>(into.rate_bound >> 7);
  bytes[8] = static_cast<std::uint8_t>(into.rate_bound << 1 | 0x01);
  into.audio_bound = std::max(into.audio_bound, other.audio_bound);
  // The low two bits are not part of the bound and stay as the first header had them, as do the
  // top three of byte 10.
  bytes[9] = static_cast<std::uint8_t>(into.audio_bound << 2 | (bytes[9] & 0x03));
  into.video_bound = std::max(into.video_bound, other.video_bound);
  bytes[10] = static_cast<std::uint8_t>((bytes[10] & 0xE0) | into.video_bound);
  for (const auto& [stream, buffer] : other.buffers) {
    const auto found = into.buffers.find(stream);
    if (found != into.buffers.end() && found->second.first >= buffer.first) continue;
    const auto entry = StreamEntry(stream, buffer.first);
    if (found != into.buffers.end()) {
      std::copy(entry.begin(), entry.end(), bytes.begin() + static_cast<std::ptrdiff_t>(found->second.second));
      found->second.first = buffer.first;
      continue;
    }
    // The offset is taken before the insert, while the size is still where the entry will begin; a
    // larger buffer met later overwrites the entry there.
    into.buffers[stream] = {buffer.first, bytes.size()};
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    const std::size_t length = bytes.size() - kSystemHeaderFixedSize;
    bytes[4] = static_cast<std::uint8_t>(length >> 8);
    bytes[5] = static_cast<std::uint8_t>(length);
  }
}

}  // namespace

std::vector<std::uint8_t> CoveringSystemHeader(const std::vector<std::vector<std::uint8_t>>& headers) {
  std::optional<SystemBounds> covering;
  for (const std::vector<std::uint8_t>& header : headers) {
    const std::optional<SystemBounds> bounds = ParseSystemHeader(header);
    if (!bounds) continue;
    if (!covering) {
      covering = bounds;
    } else {
      TakeIn(*covering, *bounds);
    }
  }
  return covering ? covering->fixed : std::vector<std::uint8_t>{};
}

SystemHeaders JoinedSystemHeaders(const std::vector<SystemHeaders>& sources) {
  if (sources.empty()) return {};
  const bool alike = std::all_of(sources.begin(), sources.end(),
                                 [&](const SystemHeaders& headers) { return headers == sources.front(); });
  if (alike) return sources.front();
  std::vector<std::vector<std::uint8_t>> every;
  for (const SystemHeaders& headers : sources) every.insert(every.end(), headers.begin(), headers.end());
  std::vector<std::uint8_t> covering = CoveringSystemHeader(every);
  // Without this the result would hold one empty header instead of none.
  if (covering.empty()) return {};
  return {std::move(covering)};
}

}  // namespace splicery
