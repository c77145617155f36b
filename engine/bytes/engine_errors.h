// The errors an operation raises instead of returning: a frame text that is
// not a number and the floating-point errors of the real arithmetic. Front
// ends show them with their message.
#pragma once

#include <stdexcept>

namespace splicery {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Division by zero, 0/0 and overflow, as the x87 unit traps them.
class FloatingPointError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// A text that does not convert to a number.
class ConversionError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

}  // namespace splicery
