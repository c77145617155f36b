#include "mpeg/frame_time_text.h"

#include <array>
#include <cstdio>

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

std::string FrameTimeText(std::int64_t frame, PictureRate rate) {
  if (frame < 0 || rate.numerator <= 0 || rate.denominator <= 0) return "?";
  const std::int64_t numerator = rate.numerator;
  const std::int64_t denominator = rate.denominator;
  const std::int64_t seconds = frame * denominator / numerator;
  // The second's first frame is the first at or after its start.
  const std::int64_t first_of_second = (seconds * numerator + denominator - 1) / denominator;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                static_cast<long long>(frame - first_of_second));
  return text;
}

std::string MillisecondTimeText(std::int64_t picture, PictureRate rate) {
  if (picture < 0 || rate.numerator <= 0 || rate.denominator <= 0) return "?";
  const std::int64_t numerator = rate.numerator;
  return MillisecondsText((picture * rate.denominator * 2000 + numerator) / (2 * numerator));
}

std::int64_t PictureAtMilliseconds(std::int64_t milliseconds, PictureRate rate) {
  if (milliseconds < 0 || rate.numerator <= 0 || rate.denominator <= 0) return 0;
  // Half a millisecond later: a rounded time never lies before its picture's start by more.
  return (2 * milliseconds + 1) * rate.numerator / (2000 * std::int64_t{rate.denominator});
}

}  // namespace splicery
