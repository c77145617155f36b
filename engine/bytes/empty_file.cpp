#include "bytes/empty_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "bytes/file_handle.h"

namespace splicery {

// Held while it is looked at, so that no writer that locks can start on it
// between the look and the removal.
bool RemoveEmptyFile(const std::string& path) {
  const FileHandle held = FileHandle::OpenForReading(path);
  if (!held.IsOpen() || held.Size() != 0) return false;
  struct stat opened {};
  struct stat named {};
  if (::fstat(held.Descriptor(), &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  // The name must still lead to the file looked at, not to a link or a file put in its place.
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace splicery
