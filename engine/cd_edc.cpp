/*
 * Computes the CRC from lookup tables built at compile time. The main loop takes sixteen bytes per
 * step through them. A byte-wise loop then finishes the rest from the same running value.
 */
#include "cd_edc.h"

#include <array>

namespace splicery {

namespace {

// 0x8001801B with its bits reversed, for the least-significant-first form.
constexpr std::uint32_t kReflectedPolynomial = 0xD8018001;
// Sixteen bytes per step: one table lookup per byte with no chain between
// them, which is several times faster than a byte at a time.
constexpr int kSlices = 16;

using SliceTables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr SliceTables MakeTables() {
  SliceTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? kReflectedPolynomial : 0);
    tables[0][byte] = crc;
  }
  for (int slice = 1; slice < kSlices; ++slice) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[slice - 1][byte];
      // Moves the entry below past one more zero byte, so tables[n][b] is the CRC of b followed by
      // n zero bytes.
      tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr SliceTables kTables = MakeTables();

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::uint32_t CdEdc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= kSlices; left -= kSlices, at += kSlices) {
    // The running CRC reaches only four bytes ahead, so it is folded into the first word alone.
    const std::uint32_t first = crc ^ LittleEndian32(at);
    const std::uint32_t second = LittleEndian32(at + 4);
    const std::uint32_t third = LittleEndian32(at + 8);
    const std::uint32_t fourth = LittleEndian32(at + 12);
    // A byte with n bytes after it in the step uses table n: the first has 15 behind it, the last
    // none.
    crc = kTables[15][first & 0xFF] ^ kTables[14][(first >> 8) & 0xFF] ^ kTables[13][(first >> 16) & 0xFF] ^
          kTables[12][first >> 24] ^ kTables[11][second & 0xFF] ^ kTables[10][(second >> 8) & 0xFF] ^
          kTables[9][(second >> 16) & 0xFF] ^ kTables[8][second >> 24] ^ kTables[7][third & 0xFF] ^
          kTables[6][(third >> 8) & 0xFF] ^ kTables[5][(third >> 16) & 0xFF] ^ kTables[4][third >> 24] ^
          kTables[3][fourth & 0xFF] ^ kTables[2][(fourth >> 8) & 0xFF] ^ kTables[1][(fourth >> 16) & 0xFF] ^
          kTables[0][fourth >> 24];
  }
  // For 20 bytes, one step above leaves 4 for this loop; empty input skips both loops and gives 0.
  for (; left > 0; --left, ++at) crc = (crc >> 8) ^ kTables[0][(crc ^ *at) & 0xFF];
  return crc;
}

}  // namespace splicery
