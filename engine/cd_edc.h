// The error-detection code of a CD sector: a 32-bit CRC with the polynomial
// x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bits taken least significant
// first, starting from zero.
#pragma once

#include <cstdint>
#include <span>

namespace splicery {

std::uint32_t CdEdc(std::span<const std::uint8_t> bytes);

}  // namespace splicery
