/*
 * Carries out each operation first and then turns an infinite or NaN result into an exception, so
 * callers get only finite values.
 */
#include "numbers/extended_real.h"

#include <cmath>

namespace splicery {

namespace {

Extended Checked(Extended result) {
  if (std::isinf(result)) throw FloatingPointError("Floating point overflow");
  if (std::isnan(result)) throw FloatingPointError("Invalid floating point operation");
  return result;
}

}  // namespace

Extended Multiply(Extended a, Extended b) { return Checked(a * b); }

Extended Divide(Extended a, Extended b) {
  // Tested before dividing, since the quotient alone would not tell a zero divisor from an
  // overflow.
  if (b == 0) {
    if (a == 0 || std::isnan(a)) throw FloatingPointError("Invalid floating point operation");
    throw FloatingPointError("Floating point division by zero");
  }
  return Checked(a / b);
}

std::int32_t Truncate(Extended value) {
  const Extended whole = std::trunc(value);
  // Beyond 64 bits the integer store itself is an invalid operation.
  if (!(whole >= -0x1p63L && whole < 0x1p63L)) {
    throw FloatingPointError("Invalid floating point operation");
  }
  // Going through 64 bits makes large values wrap: 4294967301 (2^32 + 5) gives 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)));
}

}  // namespace splicery
