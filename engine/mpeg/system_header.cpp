/*
 * Checks a system header's start code, length and size before it decodes any bound, then keeps the
 * raw bytes beside a table whose entries remember their offset in them.
 */
#include "mpeg/system_header.h"

#include <algorithm>

#include "bytes/byte_cursor.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// After the start code and length: rate bound, audio bound and flags, video
// bound and flags, a reserved byte; then the streams' entries.
constexpr std::size_t kBoundsSize = 6;

}  // namespace

std::int64_t BufferSizeBytes(std::uint8_t high, std::uint8_t low) {
  // The bytes 0xE0 0xE6 give size 230 with the scale bit set, so 230 * 1024 = 235520 bytes.
  const std::int64_t size = (std::int64_t{high} & 0x1F) << 8 | low;
  return size * ((high & 0x20) != 0 ? 1024 : 128);
}

std::optional<SystemBounds> ParseSystemHeader(std::span<const std::uint8_t> header) {
  ByteReader reader(header);
  const auto prefix = reader.Read(kStartCodePrefix.size());
  if (prefix.size() != kStartCodePrefix.size() || !std::equal(prefix.begin(), prefix.end(), kStartCodePrefix.begin()) ||
      reader.ReadByte() != kSystemHeaderCode) {
    return std::nullopt;
  }
  const std::size_t length = reader.ReadBigEndian16();
  const auto bounds = reader.Read(kBoundsSize);
  // The length must match the span exactly, as the loop below takes everything up to its end for
  // entries.
  if (reader.RanOut() || length < kBoundsSize || header.size() != kSystemHeaderFixedSize + length) return std::nullopt;
  SystemBounds parsed;
  parsed.rate_bound = (std::uint32_t{bounds[0]} & 0x7F) << 15 | std::uint32_t{bounds[1]} << 7 | bounds[2] >> 1;
  parsed.audio_bound = bounds[3] >> 2;
  parsed.video_bound = bounds[4] & 0x1F;
  parsed.fixed.assign(header.begin(), header.end());
  for (std::size_t at = kSystemHeaderFixedSize + kBoundsSize; at + kSystemHeaderStreamEntrySize <= header.size();
       at += kSystemHeaderStreamEntrySize) {
    // A first byte without its top bit is no stream id and ends the list. A repeated id replaces
    // the earlier entry.
    if ((header[at] & 0x80) == 0) break;
    parsed.buffers[header[at]] = {BufferSizeBytes(header[at + 1], header[at + 2]), at};
  }
  return parsed;
}

}  // namespace splicery
