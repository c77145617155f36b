#include "disc/cd_edc.h"

#include <immintrin.h>

#include <array>
#include <cstring>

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
      tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr SliceTables kTables = MakeTables();

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// x^power mod the polynomial, most significant coefficient highest.
constexpr std::uint32_t PowerOfX(int power) {
  constexpr std::uint64_t kPolynomial = 0x18001801B;
  std::uint64_t remainder = 1;
  for (int step = 0; step < power; ++step) {
    remainder <<= 1;
    if (remainder & (std::uint64_t{1} << 32)) remainder ^= kPolynomial;
  }
  return static_cast<std::uint32_t>(remainder);
}

constexpr std::uint64_t Reflected32(std::uint32_t value) {
  std::uint32_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) reflected |= ((value >> bit) & 1u) << (31 - bit);
  return reflected;
}

// A sixteen-byte block, loaded little endian, holds the coefficient of
// x^(127-i) in bit i. Moving it `distance` bits towards the end of the
// message multiplies its two halves by x^(64+distance) and x^distance; the
// reflected 64 by 64-bit product lands one bit short of the block's
// alignment, which the constants make up with one power of x less.
struct FoldConstants {
  std::uint64_t high_half;  // for the low quadword, which holds the higher powers
  std::uint64_t low_half;
};

constexpr FoldConstants FoldBy(int distance) {
  return {Reflected32(PowerOfX(63 + distance)) << 32, Reflected32(PowerOfX(distance - 1)) << 32};
}

constexpr FoldConstants kFoldBy128 = FoldBy(128);
constexpr FoldConstants kFoldBy512 = FoldBy(512);

__attribute__((target("pclmul,sse2"))) __m128i Fold(__m128i block, __m128i constants, __m128i next) {
  const __m128i high = _mm_clmulepi64_si128(block, constants, 0x00);
  const __m128i low = _mm_clmulepi64_si128(block, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__attribute__((target("sse2"))) __m128i Constants(FoldConstants fold) {
  return _mm_set_epi64x(static_cast<long long>(fold.low_half), static_cast<long long>(fold.high_half));
}

__attribute__((target("sse2"))) __m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

}  // namespace

std::uint32_t CdEdcByTables(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= kSlices; left -= kSlices, at += kSlices) {
    const std::uint32_t first = crc ^ LittleEndian32(at);
    const std::uint32_t second = LittleEndian32(at + 4);
    const std::uint32_t third = LittleEndian32(at + 8);
    const std::uint32_t fourth = LittleEndian32(at + 12);
    crc = kTables[15][first & 0xFF] ^ kTables[14][(first >> 8) & 0xFF] ^ kTables[13][(first >> 16) & 0xFF] ^
          kTables[12][first >> 24] ^ kTables[11][second & 0xFF] ^ kTables[10][(second >> 8) & 0xFF] ^
          kTables[9][(second >> 16) & 0xFF] ^ kTables[8][second >> 24] ^ kTables[7][third & 0xFF] ^
          kTables[6][(third >> 8) & 0xFF] ^ kTables[5][(third >> 16) & 0xFF] ^ kTables[4][third >> 24] ^
          kTables[3][fourth & 0xFF] ^ kTables[2][(fourth >> 8) & 0xFF] ^ kTables[1][(fourth >> 16) & 0xFF] ^
          kTables[0][fourth >> 24];
  }
  for (; left > 0; --left, ++at) crc = (crc >> 8) ^ kTables[0][(crc ^ *at) & 0xFF];
  return crc;
}

bool CarrylessMultiplyAvailable() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return available;
}

__attribute__((target("pclmul,sse2"))) std::uint32_t CdEdcByCarrylessMultiply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 64) return CdEdcByTables(bytes);
  // Zeros in front leave a CRC that starts from zero as it is, so the bytes
  // that do not fill a block go into the first one behind zeros.
  const std::size_t head = bytes.size() % 16;
  std::uint8_t first_block[16] = {};
  std::memcpy(first_block + 16 - head, bytes.data(), head);
  const std::uint8_t* at = bytes.data() + head;
  const std::uint8_t* const end = bytes.data() + bytes.size();

  __m128i lanes[4];
  if (head != 0) {
    lanes[0] = Load(first_block);
  } else {
    lanes[0] = Load(at);
    at += 16;
  }
  for (int lane = 1; lane < 4; ++lane, at += 16) lanes[lane] = Load(at);

  const __m128i by512 = Constants(kFoldBy512);
  for (; end - at >= 64; at += 64) {
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = Fold(lanes[lane], by512, Load(at + 16 * lane));
  }
  const __m128i by128 = Constants(kFoldBy128);
  __m128i block = lanes[0];
  for (int lane = 1; lane < 4; ++lane) block = Fold(block, by128, lanes[lane]);
  for (; at < end; at += 16) block = Fold(block, by128, Load(at));

  // The folded block leaves the same remainder as the whole message.
  std::uint8_t last[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(last), block);
  return CdEdcByTables(last);
}

std::uint32_t CdEdc(std::span<const std::uint8_t> bytes) {
  return CarrylessMultiplyAvailable() ? CdEdcByCarrylessMultiply(bytes) : CdEdcByTables(bytes);
}

}  // namespace splicery
