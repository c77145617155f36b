// Segments that cannot be written as one stream, or a list that names
// nothing to write; raised before the target is created.
#pragma once

#include "bytes/engine_errors.h"

namespace splicery {

class JoinError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

}  // namespace splicery
