// Real arithmetic in extended precision (x87: 64-bit significand), rounding to
// nearest after every operation. Division by zero, 0/0 and overflow raise
// FloatingPointError, as the x87 unit traps them.
#pragma once

#include <cstdint>
#include <limits>

#include "bytes/engine_errors.h"

namespace splicery {

static_assert(std::numeric_limits<long double>::digits == 64, "frame and offset estimates need a 64-bit significand");

using Extended = long double;

inline constexpr Extended kOneFiftieth = 0.02L;
inline constexpr Extended kOneOverSectorSize = 1.0L / 2352.0L;

Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
// Truncates toward zero and keeps the low 32 bits.
std::int32_t Truncate(Extended value);

}  // namespace splicery
