// An output file a run created and never wrote, removed again, so that a run
// that stops before its first byte leaves no empty file behind.
#pragma once

#include <string>

namespace splicery {

// Removes `path` when it names an empty regular file (not a link to one) that
// no writer holds; true when it did.
bool RemoveEmptyFile(const std::string& path);

}  // namespace splicery
