/*
 * Converts numbers to text and back. Real numbers use the current locale's decimal separator in
 * both directions, while integers and times do not depend on it. Formatting a real first reduces
 * it to at most 15 significant digits and an exponent, from which either plain or E notation is
 * laid out. Parsing accepts a whole text or throws ConversionError; it never returns the part it
 * could read.
 */
#include "numbers/number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace splicery {

namespace {

constexpr int kSignificantDigits = 15;

// Taken afresh each time, so a change of the user's settings shows at once.
std::string DecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  if (conventions && conventions->decimal_point && conventions->decimal_point[0] != '\0') {
    return conventions->decimal_point;
  }
  return ".";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The significant digits of |value| rounded to 15, halves away from zero, and
// the decimal exponent of the first one.
struct RoundedDigits {
  // The first digit stands before the point: "125" with exponent 1 means 12.5.
  std::string digits;
  int exponent = 0;
};

RoundedDigits RoundToSignificant(Extended magnitude) {
  // Enough digits to hold the exact binary value in the range we format, so
  // that a half is seen as a half and not rounded by the C library first.
  char text[160];
  std::snprintf(text, sizeof text, "%.90Le", magnitude);
  RoundedDigits result;
  std::string all;
  const char* p = text;
  for (; *p != '\0' && *p != 'e'; ++p) {
    // Keeping only digits drops the separator, whatever the locale made snprintf write there.
    if (IsDigit(*p)) all.push_back(*p);
  }
  result.exponent = (*p == 'e') ? std::atoi(p + 1) : 0;

  result.digits = all.substr(0, kSignificantDigits);
  // The sixteenth digit alone decides, as the text holds the digits beyond it unrounded. A carry
  // turns trailing nines into zeros until it meets a smaller digit.
  if (all.size() > kSignificantDigits && all[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {
      // All fifteen digits were nines, so 9.99...9 becomes 10: a leading 1 goes in, the last zero
      // goes out to keep the length, and the exponent rises by one.
      result.digits.insert(result.digits.begin(), '1');
      result.digits.pop_back();
      ++result.exponent;
    }
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
  return result;
}

[[noreturn]] void ThrowNotInteger(const std::string& text) {
  throw ConversionError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void ThrowNotReal(const std::string& text) {
  throw ConversionError("'" + text + "' is not a valid floating point value");
}

}  // namespace

std::string MillisecondsText(std::int64_t milliseconds) {
  char text[48];
  // 3723004 gives "1:02:03.004"; hours are neither padded nor wrapped at a day.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 3600000),
                static_cast<long long>(milliseconds / 60000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

std::string ByteHexText(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

std::string RealText(Extended value) {
  // NaN, infinity and zero are settled here because the digit rounding below needs a finite,
  // non-zero number. Negative zero also gives "0".
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  const RoundedDigits rounded = RoundToSignificant(std::fabs(value));
  const std::string& digits = rounded.digits;
  const int exponent = rounded.exponent;
  const std::string separator = DecimalSeparator();
  std::string text = value < 0 ? "-" : "";

  // Plain notation covers 0.0001 up to below 1E15, judged by the exponent after rounding, so a
  // value that rounds up to 1E15 takes the E form.
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      // 0.00012 has digits "12" and exponent -4, so three zeros go between the separator and the
      // digits.
      text += "0" + separator + std::string(-exponent - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
      // A whole number whose trailing zeros were trimmed gets them back: "12" with exponent 3
      // gives "1200".
      text += digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
      text += digits.substr(0, exponent + 1) + separator + digits.substr(exponent + 1);
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (digits.size() > 1) text += separator + digits.substr(1);
  // The exponent has no plus sign and no padding: 1.5E-5, 1E20.
  text += "E" + std::string(exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
  return text;
}

std::int32_t IntegerFromText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  int base = 10;
  // A sign may stand before the base prefix, so "-$10" is -16.
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }

  // The negative side reaches one further, so -2147483648 is accepted. Hexadecimal keeps the same
  // limits: "$FFFFFFFF" is rejected, not read as -1.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  const std::size_t first_digit = i;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    magnitude = magnitude * base + digit;
    // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text is.
    if (magnitude > limit) ThrowNotInteger(text);
  }
  // Rejects a text with no digits after its sign or prefix, and one with anything left over, even
  // a trailing space.
  if (i == first_digit || i != text.size()) ThrowNotInteger(text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Extended RealFromText(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;

  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';

  // Rewrite the number with a point so that it reads the same in every locale.
  const std::string separator = DecimalSeparator();
  std::string plain;
  for (std::size_t i = begin; i < end;) {
    // The separator may be longer than one byte, so it is compared and skipped as a whole.
    if (text.compare(i, separator.size(), separator) == 0) {
      plain.push_back('.');
      i += separator.size();
    } else if (text[i] == '.' && separator != ".") {
      // Where the locale uses another separator, a point is an error, so "1.5" is not read under a
      // comma locale.
      ThrowNotReal(text);
    } else {
      plain.push_back(text[i++]);
    }
  }
  // The sign is already taken, so a second one must fail here: from_chars would accept a minus. It
  // would also accept "inf" and "nan", which this test keeps out.
  if (plain.empty() || !(IsDigit(plain[0]) || plain[0] == '.')) ThrowNotReal(text);

  double value = 0;
  const auto [rest, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A number outside the range of double also sets the error. The result has the precision of
  // double, widened afterwards to Extended.
  if (error != std::errc() || rest != plain.data() + plain.size()) ThrowNotReal(text);
  return negative ? -static_cast<Extended>(value) : static_cast<Extended>(value);
}

}  // namespace splicery
