/*
 * Pins the rounding, the integer wrap and the error messages of the extended-precision arithmetic,
 * where a result one bit off could change a truncated number.
 */
#include "numbers/extended_real.h"

#include <gtest/gtest.h>

#include <cmath>

namespace splicery {
namespace {

TEST(ExtendedReal, ConstantsLieJustBelowTheirFractions) {
  // The fused product is exact before its one rounding, so it shows the sign of c * n - 1.
  EXPECT_LT(std::fmal(kOneFiftieth, 50, -1.0L), 0);
  EXPECT_LT(std::fmal(kOneOverSectorSize, 2352, -1.0L), 0);
}

// 4294967297.5 is 2^32 + 1 and a half, so its low 32 bits are 1; 2^31 comes out as the lowest
// negative value.
TEST(ExtendedReal, TruncatesTowardZeroKeepingTheLow32Bits) {
  EXPECT_EQ(Truncate(332.99999237L), 332);
  EXPECT_EQ(Truncate(-1.9L), -1);
  EXPECT_EQ(Truncate(4294967297.5L), 1);
  EXPECT_EQ(Truncate(2147483648.0L), -2147483647 - 1);
}

TEST(ExtendedReal, RaisesTheFloatingPointErrors) {
  // The last quotient, 1e9800, is beyond even the 80-bit format's range of about 1e4932.
  const struct {
    Extended numerator;
    Extended denominator;
    const char* message;
  } cases[] = {
      {5, 0, "Floating point division by zero"},
      {0, 0, "Invalid floating point operation"},
      {1e4900L, 1e-4900L, "Floating point overflow"},
  };
  for (const auto& c : cases) {
    try {
      Divide(c.numerator, c.denominator);
      ADD_FAILURE() << c.message;
    } catch (const FloatingPointError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_THROW(Truncate(1e30L), FloatingPointError);
}

}  // namespace
}  // namespace splicery
