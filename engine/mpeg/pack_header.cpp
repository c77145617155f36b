#include "mpeg/pack_header.h"

#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The fixed bits: '0010' and the marker bits around the clock reference and the mux rate.
bool IsMpeg1PackHeader(const std::uint8_t* h) {
  return (h[4] & 0xF1) == 0x21 && (h[6] & 0x01) && (h[8] & 0x01) && (h[9] & 0x80) && (h[11] & 0x01);
}
bool IsMpeg2PackHeader(const std::uint8_t* h) { return (h[4] & 0xC4) == 0x44; }

std::uint64_t Mpeg1ClockReference(const std::uint8_t* h) {
  return (static_cast<std::uint64_t>(h[4] >> 1) & 0x07) << 30 | static_cast<std::uint64_t>(h[5]) << 22 |
         static_cast<std::uint64_t>(h[6] >> 1) << 15 | static_cast<std::uint64_t>(h[7]) << 7 | h[8] >> 1;
}

std::uint64_t Mpeg2ClockReference(const std::uint8_t* h) {
  return (static_cast<std::uint64_t>(h[4] >> 3) & 0x07) << 30 | (static_cast<std::uint64_t>(h[4]) & 0x03) << 28 |
         static_cast<std::uint64_t>(h[5]) << 20 | (static_cast<std::uint64_t>(h[6]) >> 3) << 15 |
         (static_cast<std::uint64_t>(h[6]) & 0x03) << 13 | static_cast<std::uint64_t>(h[7]) << 5 | h[8] >> 3;
}

}  // namespace

std::optional<PackHeader> ParsePackHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kPackHeaderSize) || !IsStartCodeAt(bytes, 0) || bytes[3] != kPackCode) {
    return std::nullopt;
  }
  const std::uint8_t* h = bytes.data();
  if (IsMpeg1PackHeader(h)) return PackHeader{static_cast<std::size_t>(kPackHeaderSize), false, Mpeg1ClockReference(h)};
  if (bytes.size() < static_cast<std::size_t>(kMpeg2PackHeaderSize) || !IsMpeg2PackHeader(h)) return std::nullopt;
  const std::size_t size = kMpeg2PackHeaderSize + (h[kMpeg2PackHeaderSize - 1] & 0x07);
  if (bytes.size() < size) return std::nullopt;
  return PackHeader{size, true, Mpeg2ClockReference(h)};
}

}  // namespace splicery
