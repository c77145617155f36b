// The error-detection code of a CD sector: a 32-bit CRC with the polynomial
// x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bits taken least significant
// first, starting from zero.
#pragma once

#include <cstdint>
#include <span>

namespace splicery {

// The fastest form this processor runs.
std::uint32_t CdEdc(std::span<const std::uint8_t> bytes);

// Table lookups, sixteen bytes a step: runs everywhere.
std::uint32_t CdEdcByTables(std::span<const std::uint8_t> bytes);

// Folds sixteen bytes at a time with carry-less multiplications; only where
// CarrylessMultiplyAvailable() says so.
bool CarrylessMultiplyAvailable();
std::uint32_t CdEdcByCarrylessMultiply(std::span<const std::uint8_t> bytes);

}  // namespace splicery
