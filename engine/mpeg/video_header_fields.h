// The fields of the video headers a re-encoding must match or set: the
// sequence header's rate, buffer and quantiser matrices, and each picture's
// vbv_delay.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace splicery {

// A bit_rate field of all ones: a variable rate.
inline constexpr std::int64_t kVariableBitRateField = 0x3FFFF;
inline constexpr std::int64_t kBitRateUnit = 400;          // bits per second
inline constexpr std::int64_t kVbvBufferUnit = 16 * 1024;  // bits
// The vbv_delay of a picture in a stream of variable rate.
inline constexpr std::uint16_t kVariableVbvDelay = 0xFFFF;
inline constexpr std::size_t kMatrixSize = 64;

struct SequenceHeaderFields {
  std::int64_t bit_rate_field = 0;  // in units of 400 bits per second
  std::int64_t vbv_buffer_bits = 0;
  std::vector<std::uint16_t> intra_matrix;  // in raster order; empty: the default
  std::vector<std::uint16_t> non_intra_matrix;
};

// The rate and buffer size of the sequence header whose start code `bytes`
// begins with (its first 12 bytes); none when the bytes end before them.
struct VideoBufferFields {
  std::int64_t bit_rate_field = 0;  // in units of 400 bits per second
  std::int64_t vbv_buffer_bits = 0;
};
inline constexpr std::size_t kVideoBufferFieldsSize = 12;
std::optional<VideoBufferFields> ParseVideoBufferFields(std::span<const std::uint8_t> bytes);

// The fields of the sequence header whose start code `bytes` begins with;
// none when the bytes end before them.
std::optional<SequenceHeaderFields> ParseSequenceHeaderFields(std::span<const std::uint8_t> bytes);

// The vbv_delay of the picture whose start code `picture` begins with.
std::optional<std::uint16_t> PictureVbvDelay(std::span<const std::uint8_t> picture);
// Sets it; false when the bytes end before it.
bool SetPictureVbvDelay(std::span<std::uint8_t> picture, std::uint16_t delay);

}  // namespace splicery
