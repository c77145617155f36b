/*
 * Converts between picture numbers and milliseconds in integers on the exact rate fraction, so no
 * rounding error builds up over a long stream.
 */
#include "mpeg/frame_time_text.h"

#include <array>

#include "numbers/number_text.h"

namespace splicery {

namespace {

constexpr std::array<PictureRate, 8> kRates = {
    {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

}  // namespace

std::optional<PictureRate> PictureRateOfCode(int rate_code) {
  if (rate_code < 1 || rate_code > static_cast<int>(kRates.size())) return std::nullopt;
  return kRates[static_cast<std::size_t>(rate_code - 1)];
}

std::string MillisecondTimeText(std::int64_t picture, PictureRate rate) {
  if (picture < 0 || rate.numerator <= 0 || rate.denominator <= 0) return "?";
  const std::int64_t numerator = rate.numerator;
  // Adding half the divisor rounds to nearest: picture 1 at 30000/1001 gives 2032000 / 60000, so
  // 33 ms.
  return MillisecondsText((picture * rate.denominator * 2000 + numerator) / (2 * numerator));
}

std::int64_t PictureAtMilliseconds(std::int64_t milliseconds, PictureRate rate) {
  if (milliseconds < 0 || rate.numerator <= 0 || rate.denominator <= 0) return 0;
  // Half a millisecond later: a rounded time never lies before its picture's start by more.
  return (2 * milliseconds + 1) * rate.numerator / (2000 * std::int64_t{rate.denominator});
}

}  // namespace splicery
