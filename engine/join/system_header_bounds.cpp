#include "join/system_header_bounds.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "bytes/byte_cursor.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// After the start code and length: rate bound, audio bound and flags, video
// bound and flags, a reserved byte; then 3 bytes a stream.
constexpr std::size_t kBoundsSize = 6;
constexpr std::size_t kStreamEntrySize = 3;

struct SystemBounds {
  std::uint32_t rate_bound = 0;     // 22 bits, in units of 50 bytes per second
  int audio_bound = 0;              // 6 bits
  int video_bound = 0;              // 5 bits
  std::vector<std::uint8_t> fixed;  // the header's bytes as they are
  // A stream's buffer bound in bytes, and its entry's place in `fixed`.
  std::map<std::uint8_t, std::pair<std::int64_t, std::size_t>> buffers;
};

std::int64_t BufferBytes(std::uint8_t high, std::uint8_t low) {
  const std::int64_t size = (std::int64_t{high} & 0x1F) << 8 | low;
  return size * ((high & 0x20) != 0 ? 1024 : 128);
}

std::optional<SystemBounds> BoundsOf(std::span<const std::uint8_t> header) {
  ByteReader reader(header);
  const auto prefix = reader.Read(kStartCodePrefix.size());
  if (prefix.size() != kStartCodePrefix.size() || !std::equal(prefix.begin(), prefix.end(), kStartCodePrefix.begin()) ||
      reader.ReadByte() != kSystemHeaderCode) {
    return std::nullopt;
  }
  const std::size_t length = reader.ReadBigEndian16();
  const auto bounds = reader.Read(kBoundsSize);
  if (reader.RanOut() || length < kBoundsSize || header.size() != kSystemHeaderFixedSize + length) return std::nullopt;
  SystemBounds parsed;
  parsed.rate_bound = (std::uint32_t{bounds[0]} & 0x7F) << 15 | std::uint32_t{bounds[1]} << 7 | bounds[2] >> 1;
  parsed.audio_bound = bounds[3] >> 2;
  parsed.video_bound = bounds[4] & 0x1F;
  parsed.fixed.assign(header.begin(), header.end());
  for (std::size_t at = kSystemHeaderFixedSize + kBoundsSize; at + kStreamEntrySize <= header.size();
       at += kStreamEntrySize) {
    if ((header[at] & 0x80) == 0) break;
    parsed.buffers[header[at]] = {BufferBytes(header[at + 1], header[at + 2]), at};
  }
  return parsed;
}

// A stream entry for a buffer of at least `bytes`, in units of 1024 when 128 would not fit 13 bits.
std::array<std::uint8_t, kStreamEntrySize> StreamEntry(std::uint8_t stream, std::int64_t bytes) {
  const bool large = (bytes + 127) / 128 > 0x1FFF;
  const std::int64_t units = std::min<std::int64_t>(large ? (bytes + 1023) / 1024 : (bytes + 127) / 128, 0x1FFF);
  return {stream, static_cast<std::uint8_t>(0xC0 | (large ? 0x20 : 0) | units >> 8), static_cast<std::uint8_t>(units)};
}

void TakeIn(SystemBounds& into, const SystemBounds& other) {
  std::vector<std::uint8_t>& bytes = into.fixed;
  into.rate_bound = std::max(into.rate_bound, other.rate_bound);
  bytes[6] = static_cast<std::uint8_t>(0x80 | into.rate_bound >> 15);
  bytes[7] = static_cast<std::uint8_t>(into.rate_bound >> 7);
  bytes[8] = static_cast<std::uint8_t>(into.rate_bound << 1 | 0x01);
  into.audio_bound = std::max(into.audio_bound, other.audio_bound);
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
    const std::optional<SystemBounds> bounds = BoundsOf(header);
    if (!bounds) continue;
    if (!covering) {
      covering = bounds;
    } else {
      TakeIn(*covering, *bounds);
    }
  }
  return covering ? covering->fixed : std::vector<std::uint8_t>{};
}

}  // namespace splicery
