#include "clock/vbv_check.h"

#include <cmath>

#include "mpeg/stream_syntax.h"
#include "mpeg/video_header_fields.h"

namespace splicery {

std::vector<ClockFinding> VbvCheck::Picture(const CodedPicture& picture) {
  const std::int64_t number = pictures_++;
  std::vector<ClockFinding> findings;
  // A stream of variable rate says nothing of its buffer here.
  if (!picture.vbv_delay || *picture.vbv_delay == kVariableVbvDelay || !picture.buffer ||
      picture.buffer->bit_rate_field == kVariableBitRateField || picture.buffer->bit_rate_field == 0) {
    return findings;
  }
  const long double bits_per_tick =
      static_cast<long double>(picture.buffer->bit_rate_field * kBitRateUnit) / kTicksPerSecond;
  const long double held = *picture.vbv_delay * bits_per_tick;
  // The delay is in whole ticks: it may say up to one tick's bits more or less.
  const long double rounding = bits_per_tick + 8;
  const auto size = static_cast<long double>(picture.buffer->vbv_buffer_bits);
  if (held > size + rounding) {
    findings.push_back({ClockFault::kVbvOverflow, 0, 0, number, -1, std::llround((held - size) / 8)});
  }
  const auto bits = static_cast<long double>(8 * (picture.end - picture.start));
  if (bits > held + rounding) {
    findings.push_back({ClockFault::kVbvUnderflow, 0, 0, number, -1, std::llround((bits - held) / bits_per_tick)});
  }
  return findings;
}

}  // namespace splicery
