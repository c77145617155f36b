/*
 * Turns picture marks into text and back. Reading tries plain digits first and a time second; the
 * two cannot be confused, since a time needs colons and a point. Every number passes one digit
 * check before it is converted, and text that does not fit yields none rather than a partial
 * value.
 */
#include "join/picture_mark_text.h"

#include <charconv>
#include <cstdint>

#include "numbers/number_text.h"

namespace splicery {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;
constexpr std::int64_t kMillisecondsPerHour = 60 * kMillisecondsPerMinute;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A whole string of digits as a number of type T; none when it does not fit.
template <typename T>
std::optional<T> DigitsValue(std::string_view text) {
  // Checked first because from_chars would take a minus sign for a signed T.
  if (!AllDigits(text)) return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Too many digits for T end here: 4294967296 is refused for 32 bits, not wrapped.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two digits below 60, the minutes or the seconds of a time.
std::optional<int> SixtiethOf(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const std::optional<int> value = DigitsValue<int>(text);
  if (!value || *value >= 60) return std::nullopt;
  return value;
}

std::optional<PictureMark> TimeOfText(std::string_view text) {
  const std::size_t first_colon = text.find(':');
  const std::size_t second_colon = text.find(':', first_colon + 1);
  const std::size_t point = text.find('.');
  // The separators must stand at fixed distances, which leaves only the hours free in length. In
  // "0:01:05.250" they are at 1, 4 and 7 and the size is 11. A missing separator is npos and fails
  // here too, before any substr uses it.
  if (first_colon == std::string_view::npos || second_colon != first_colon + 3 || point != second_colon + 3 ||
      text.size() != point + 4) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> hours = DigitsValue<std::uint32_t>(text.substr(0, first_colon));
  const std::optional<int> minutes = SixtiethOf(text.substr(first_colon + 1, 2));
  const std::optional<int> seconds = SixtiethOf(text.substr(second_colon + 1, 2));
  const std::optional<int> milliseconds = DigitsValue<int>(text.substr(point + 1));
  if (!hours || !minutes || !seconds || !milliseconds) return std::nullopt;
  // The 64-bit constants widen the sum, so even the largest 32-bit hours fit. "0:01:05.250" gives
  // 60000 + 5000 + 250 = 65250.
  return PictureMark{PictureMark::Unit::Millisecond, *hours * kMillisecondsPerHour + *minutes * kMillisecondsPerMinute +
                                                         *seconds * kMillisecondsPerSecond + *milliseconds};
}

}  // namespace

std::string PictureMarkText(const PictureMark& mark) {
  if (mark.unit == PictureMark::Unit::Picture) return std::to_string(mark.value);
  return MillisecondsText(mark.value);
}

std::optional<PictureMark> PictureMarkOfText(std::string_view text) {
  if (const std::optional<std::uint32_t> number = DigitsValue<std::uint32_t>(text)) {
    return PictureMark{PictureMark::Unit::Picture, *number};
  }
  return TimeOfText(text);
}

std::optional<std::int64_t> PictureAtTimeText(std::string_view text, PictureRate rate) {
  // Goes past PictureMarkOfText so that a bare picture number is refused.
  const std::optional<PictureMark> mark = TimeOfText(text);
  if (!mark) return std::nullopt;
  return PictureAtMilliseconds(mark->value, rate);
}

}  // namespace splicery
