// Numbers as the logs and the edits write and read them.
#pragma once

#include <cstdint>
#include <string>

#include "bytes/engine_errors.h"
#include "numbers/extended_real.h"

namespace splicery {

std::string IntegerText(std::int64_t value);

// A time in milliseconds as h:mm:ss.mmm: 65250 is "0:01:05.250".
std::string MillisecondsText(std::int64_t milliseconds);

// A byte as the log names a stream: "0xE1".
std::string ByteHexText(std::uint8_t value);
// General format: 15 significant digits, halves away from zero, fixed notation
// from 0.0001 up to 10^15, otherwise d.dddE[-]x; the locale's decimal separator.
std::string RealText(Extended value);
// Leading spaces, an optional sign, decimal digits or a hexadecimal form
// ("$", "x" or "0x" prefix), within the signed 32-bit range, nothing after.
std::int32_t IntegerFromText(const std::string& text);
// Spaces around, an optional sign, digits with the locale's decimal separator,
// an optional exponent.
Extended RealFromText(const std::string& text);

}  // namespace splicery
