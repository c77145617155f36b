/*
 * Checks the conversions between numbers and text both ways: which forms are accepted, how digits
 * are rounded, and the exact messages for refused text. The decimal separator comes from the
 * process-wide locale, so the tests that expect a point rely on the locale test putting "C" back.
 */
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "mpeg/stream_syntax.h"
#include "numbers/extended_real.h"
#include "temp_file.h"

namespace splicery {
namespace {

// Trailing zeros are dropped. The exponent form starts at 1e15, which needs a sixteenth digit, and
// below 0.0001.
TEST(RealText, GeneralFormatWithFifteenDigits) {
  const struct {
    Extended value;
    const char* text;
  } cases[] = {
      {Divide(Multiply(3528, 50), 1024), "172.265625"},
      {1.0L, "1"},
      {0.0L, "0"},
      {kAspectRatioTable[2], "0.673500001430511"},
      {kAspectRatioTable[8], "0.9375"},
      {kAspectRatioTable[12], "1.125"},
      {kAspectRatioTable[15], "-1"},
      {kFrameRateTable[4], "29.9699993133545"},
      {kFrameRateTable[1], "23.9759998321533"},
      {kFrameRateTable[2], "24"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {1e15L, "1E15"},
      {999999999999999.0L, "999999999999999"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {0.5L, "0.5"},
      // An exact half at the 16th digit rounds away from zero, not to even.
      {1234567890123445.0L, "1.23456789012345E15"},
      {-2.5L, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealText(c.value), c.text) << static_cast<double>(c.value);
}

// Builds a German locale (decimal comma) in a temporary folder and selects it.
bool SelectGermanNumbers(const TempFolder& folder) {
  // A null result means the locale is not installed, and only then is one built.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  const std::string command = "localedef -i de_DE -f UTF-8 " + folder.Path("de_DE.UTF-8") + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", folder.Path("").c_str(), 1);
  // The second try succeeds only because LOCPATH now points the C library at the folder, which
  // must therefore outlive the locale's use.
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(NumberText, FollowsTheLocaleDecimalSeparatorWhenItChanges) {
  TempFolder folder;
  if (!SelectGermanNumbers(folder)) GTEST_SKIP() << "no German locale can be made here";
  EXPECT_EQ(RealText(172.265625L), "172,265625");
  EXPECT_EQ(RealText(0.0001L), "0,0001");
  EXPECT_EQ(RealFromText("2,5"), 2.5L);
  // The point is refused once the comma is the separator; the two are not interchangeable.
  EXPECT_THROW(RealFromText("2.5"), ConversionError);
  // Back to "C" before the last check, which shows that the separator is looked up again and not
  // kept from the first call.
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(RealText(172.265625L), "172.265625");
}

// Leading spaces are skipped, and a sign comes before the hexadecimal prefix, which may be $, x or
// 0X.
TEST(IntegerFromText, AcceptsDecimalAndHexadecimalForms) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"332", 332},
      {"  42", 42},
      {"+7", 7},
      {"-5", -5},
      {"$1F", 31},
      {"x10", 16},
      {"0X10", 16},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerFromText(c.text), c.value) << c.text;
}

// Unlike leading spaces, a trailing space or a leading tab is refused, and so is a value one past
// either end of the 32-bit range.
TEST(IntegerFromText, RejectsEverythingElseWithTheTextInTheMessage) {
  for (const char* text : {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "0x", "1e3", "--1", "\t1"}) {
    try {
      IntegerFromText(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(RealFromText, ReadsDoublePrecisionNumbers) {
  EXPECT_EQ(RealFromText("16385"), 16385.0L);
  EXPECT_EQ(RealFromText(" -2.5 "), -2.5L);
  EXPECT_EQ(RealFromText("1e3"), 1000.0L);
  // The text is read as a double and then widened, so the result differs from the literal 0.1L.
  EXPECT_EQ(RealFromText("0.1"), static_cast<Extended>(0.1));
  for (const char* text : {"", "abc", "1,5", "inf", "1e", "."}) {
    EXPECT_THROW(RealFromText(text), ConversionError) << text;
  }
  try {
    RealFromText("x");
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'x' is not a valid floating point value");
  }
}

}  // namespace
}  // namespace splicery
