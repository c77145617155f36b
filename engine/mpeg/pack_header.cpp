/*
 * Tells an MPEG-1 pack header from an MPEG-2 one, reads its clock reference and mux rate, and
 * writes a new reference in place. ParsePackHeader comes first: the size and layer it returns tell
 * the other functions how many bytes they need and which bit layout applies.
 */
#include "mpeg/pack_header.h"

#include <algorithm>

#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The fixed bits: '0010' and the marker bits around the clock reference and the mux rate.
bool IsMpeg1PackHeader(const std::uint8_t* h) {
  return (h[4] & 0xF1) == 0x21 && (h[6] & 0x01) && (h[8] & 0x01) && (h[9] & 0x80) && (h[11] & 0x01);
}
// The top bits '01' and the marker at bit 2. MPEG-1 has '00' on top, so no byte passes both tests.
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

void SetMpeg1ClockReference(std::uint8_t* h, std::uint64_t scr) {
  // Bits 32 to 30 land in bits 3 to 1; the mask drops bit 29, which the next byte carries.
  h[4] = static_cast<std::uint8_t>(0x21 | ((scr >> 29) & 0x0E));
  h[5] = static_cast<std::uint8_t>(scr >> 22);
  h[6] = static_cast<std::uint8_t>(((scr >> 14) & 0xFE) | 0x01);
  h[7] = static_cast<std::uint8_t>(scr >> 7);
  h[8] = static_cast<std::uint8_t>(((scr << 1) & 0xFE) | 0x01);
}

// The 33-bit base; the marker bits and the extension's first two bits stay.
void SetMpeg2ClockReference(std::uint8_t* h, std::uint64_t scr) {
  // The base is split 3, 2, 8, 5, 2, 8 and 5 bits around the markers: 90000 gives 44 00 16 FC and
  // 84, the last plus its two kept bits.
  h[4] = static_cast<std::uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03));
  h[5] = static_cast<std::uint8_t>(scr >> 20);
  h[6] = static_cast<std::uint8_t>((((scr >> 15) & 0x1F) << 3) | 0x04 | ((scr >> 13) & 0x03));
  h[7] = static_cast<std::uint8_t>(scr >> 5);
  h[8] = static_cast<std::uint8_t>(((scr & 0x1F) << 3) | 0x04 | (h[8] & 0x03));
}

}  // namespace

void SetPackClockReference(std::span<std::uint8_t> bytes, const PackHeader& header, std::uint64_t scr) {
  if (bytes.size() < header.size) return;
  if (header.mpeg2) {
    SetMpeg2ClockReference(bytes.data(), scr);
  } else {
    SetMpeg1ClockReference(bytes.data(), scr);
  }
}

std::int64_t PackMuxRate(std::span<const std::uint8_t> bytes, const PackHeader& header) {
  // PackTicks takes this 0 as no rate.
  if (bytes.size() < header.size) return 0;
  const std::uint8_t* h = bytes.data();
  // In units of 50 bytes per second: 22 bits after the clock reference.
  const std::int64_t units = header.mpeg2 ? (std::int64_t{h[10]} << 14 | std::int64_t{h[11]} << 6 | h[12] >> 2)
                                          : ((std::int64_t{h[9]} & 0x7F) << 15 | std::int64_t{h[10]} << 7 | h[11] >> 1);
  // In MPEG-1, 80 1B 91 gives 27 * 128 + 72 = 3528 units, or 176400 bytes per second.
  return units * 50;
}

std::optional<PackHeader> ParsePackHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kPackHeaderSize) || !IsStartCodeAt(bytes, 0) || bytes[3] != kPackCode) {
    return std::nullopt;
  }
  const std::uint8_t* h = bytes.data();
  // Tried first, as it needs only the 12 bytes already checked.
  if (IsMpeg1PackHeader(h)) return PackHeader{static_cast<std::size_t>(kPackHeaderSize), false, Mpeg1ClockReference(h)};
  if (bytes.size() < static_cast<std::size_t>(kMpeg2PackHeaderSize) || !IsMpeg2PackHeader(h)) return std::nullopt;
  // A last byte of FA counts 2 stuffing bytes, so the size is 16.
  const std::size_t size = kMpeg2PackHeaderSize + (h[kMpeg2PackHeaderSize - 1] & 0x07);
  if (bytes.size() < size) return std::nullopt;
  return PackHeader{size, true, Mpeg2ClockReference(h)};
}

std::int64_t PackTicks(std::int64_t bytes, std::int64_t rate) {
  if (rate <= 0) return 1;
  // Adding rate - 1 rounds up: 2048 bytes at 176400 take 1045 ticks, not 1044.
  return std::max<std::int64_t>(1, (bytes * static_cast<std::int64_t>(kTicksPerSecond) + rate - 1) / rate);
}

}  // namespace splicery
