#include "bytes/new_target.h"

#include <sys/stat.h>

#include <cerrno>

#include "bytes/empty_file.h"

namespace splicery {

// Only a name that leads nowhere, not even a dangling link, is new.
void NewTarget::Creating(const std::string& path) {
  struct stat status {};
  const bool absent = ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
  created_ = absent ? std::optional(path) : std::nullopt;
}

void NewTarget::RemoveIfUnwritten() {
  if (created_) RemoveEmptyFile(*created_);
  created_.reset();
}

}  // namespace splicery
