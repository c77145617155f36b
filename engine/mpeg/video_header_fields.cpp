/*
 * Reads and writes header fields by their bit position, counted from the start code that the
 * caller's bytes must begin with. The parsers share one bounds-checked bit reader, whose empty
 * result at the end of the bytes makes the whole parse give none. Fields after a matrix have no
 * fixed place, so the sequence header is read strictly in order, while the picture's delay has a
 * fixed position for both reading and setting.
 */
#include "mpeg/video_header_fields.h"

#include <array>

namespace splicery {

namespace {

// Where the k-th coefficient of a zigzag scan lies in raster order.
constexpr std::array<std::uint8_t, kMatrixSize> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr std::size_t kStartCodeBits = 32;
// After the start code: width and height (12 bits each), aspect and rate (4 each).
constexpr std::size_t kBitRateBit = kStartCodeBits + 32;
// After the start code: temporal_reference (10 bits) and picture_coding_type (3).
constexpr std::size_t kVbvDelayBit = kStartCodeBits + 13;

// Reads fields of any width up to 32 bits, never past the span.
class BitFieldReader {
 public:
  explicit BitFieldReader(std::span<const std::uint8_t> bytes, std::size_t bit = 0) : bytes_(bytes), bit_(bit) {}
  std::optional<std::uint32_t> Read(std::size_t bits) {
    // A read that would pass the end takes nothing and leaves the position where it was.
    if (bit_ + bits > bytes_.size() * 8) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bits; ++i, ++bit_) {
      // Bits come most significant first: bit 0 is the top bit of byte 0, and each new bit pushes
      // the earlier ones up.
      value = value << 1 | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1U);
    }
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t bit_;
};

// A matrix loaded in the header, in raster order; none when the bytes end first.
std::optional<std::vector<std::uint16_t>> ReadMatrix(BitFieldReader& reader) {
  std::vector<std::uint16_t> matrix(kMatrixSize);
  for (const std::uint8_t place : kZigzag) {
    const std::optional<std::uint32_t> value = reader.Read(8);
    if (!value) return std::nullopt;
    // The header sends coefficients in zigzag order, so the third one read (index 2) lands at
    // place 8, the start of the second row.
    matrix[place] = static_cast<std::uint16_t>(*value);
  }
  return matrix;
}

}  // namespace

std::optional<VideoBufferFields> ParseVideoBufferFields(std::span<const std::uint8_t> bytes) {
  // The 18 + 1 + 10 bits from bit 64 end at bit 93, inside the twelfth byte. The marker is read
  // only to step over it; its value is not checked.
  BitFieldReader reader(bytes, kBitRateBit);
  const std::optional<std::uint32_t> bit_rate = reader.Read(18);
  const std::optional<std::uint32_t> marker = reader.Read(1);
  const std::optional<std::uint32_t> buffer = reader.Read(10);
  if (!bit_rate || !marker || !buffer) return std::nullopt;
  // A buffer field of 112 gives 112 * 16384 = 1835008 bits.
  return VideoBufferFields{*bit_rate, static_cast<std::int64_t>(*buffer) * kVbvBufferUnit};
}

std::optional<SequenceHeaderFields> ParseSequenceHeaderFields(std::span<const std::uint8_t> bytes) {
  const std::optional<VideoBufferFields> buffer = ParseVideoBufferFields(bytes);
  // After the buffer size: constrained_parameters_flag, then the intra matrix's flag.
  BitFieldReader reader(bytes, kBitRateBit + 18 + 1 + 10);
  // Read only to reach the flag after it; the value is not kept.
  const std::optional<std::uint32_t> constrained = reader.Read(1);
  const std::optional<std::uint32_t> load_intra = reader.Read(1);
  if (!buffer || !constrained || !load_intra) return std::nullopt;
  SequenceHeaderFields fields;
  fields.bit_rate_field = buffer->bit_rate_field;
  fields.vbv_buffer_bits = buffer->vbv_buffer_bits;
  if (*load_intra != 0) {
    std::optional<std::vector<std::uint16_t>> matrix = ReadMatrix(reader);
    if (!matrix) return std::nullopt;
    fields.intra_matrix = std::move(*matrix);
  }
  // This flag follows the intra matrix when there is one and otherwise comes right after the intra
  // flag, so the same reader must carry on from where it stands.
  const std::optional<std::uint32_t> load_non_intra = reader.Read(1);
  if (!load_non_intra) return std::nullopt;
  if (*load_non_intra != 0) {
    std::optional<std::vector<std::uint16_t>> matrix = ReadMatrix(reader);
    if (!matrix) return std::nullopt;
    fields.non_intra_matrix = std::move(*matrix);
  }
  return fields;
}

std::optional<std::uint16_t> PictureVbvDelay(std::span<const std::uint8_t> picture) {
  BitFieldReader reader(picture, kVbvDelayBit);
  const std::optional<std::uint32_t> delay = reader.Read(16);
  if (!delay) return std::nullopt;
  return static_cast<std::uint16_t>(*delay);
}

bool SetPictureVbvDelay(std::span<std::uint8_t> picture, std::uint16_t delay) {
  // Checked before any write, so a picture that is too short stays unchanged.
  if (kVbvDelayBit + 16 > picture.size() * 8) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t bit = kVbvDelayBit + i;
    // The field starts at bit 45, so it covers the low three bits of byte 5, all of byte 6 and the
    // top five of byte 7. Writing through a mask keeps the neighbouring bits of bytes 5 and 7.
    const auto mask = static_cast<std::uint8_t>(0x80U >> (bit % 8));
    if ((delay >> (15 - i) & 1U) != 0) {
      picture[bit / 8] |= mask;
    } else {
      picture[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
  }
  return true;
}

}  // namespace splicery
