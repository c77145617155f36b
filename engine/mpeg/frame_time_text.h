// A picture's time as h:mm:ss.mmm at the stream's exact picture rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace splicery {

struct PictureRate {
  int numerator;
  int denominator;
};

// The exact picture rate of a sequence header's rate code (29.97 is 30000/1001); none for codes not defined.
std::optional<PictureRate> PictureRateOfCode(int rate_code);

// When a picture is shown, as h:mm:ss.mmm rounded to the nearest
// millisecond: picture 120 at 30000/1001 is "0:00:04.004".
std::string MillisecondTimeText(std::int64_t picture, PictureRate rate);

// The picture shown at a time in milliseconds, as MillisecondTimeText
// writes them, so that a written time reads back as its picture.
std::int64_t PictureAtMilliseconds(std::int64_t milliseconds, PictureRate rate);

}  // namespace splicery
