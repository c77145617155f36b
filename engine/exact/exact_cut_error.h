// Frame numbers that name no cut, or a source an exact cut cannot be made
// from; raised before anything is written, with both files still open.
#pragma once

#include "bytes/engine_errors.h"

namespace splicery {

class ExactCutError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

}  // namespace splicery
