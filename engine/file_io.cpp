#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace splicery {

namespace {

// Linux lets any number of opens share a file; the exclusive lock is what
// refuses a second one, so the source can never be chosen as the target.
int OpenHeld(const std::string& path, int flags) {
  if (path.empty()) return -1;
  const int handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (handle < 0) return -1;
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    ::close(handle);
    return -1;
  }
  return handle;
}

}  // namespace

// Only a regular file has a size and an end: a folder has no bytes, and a
// device or a pipe may never end. O_NONBLOCK keeps a pipe from holding the open.
int FileOpen(const std::string& path) {
  const int handle = OpenHeld(path, O_RDONLY | O_NONBLOCK);
  if (handle < 0) return -1;
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) || ::fcntl(handle, F_SETFL, O_RDONLY) != 0) {
    ::close(handle);
    return -1;
  }
  return handle;
}

int FileCreate(const std::string& path) {
  const int handle = OpenHeld(path, O_RDWR | O_CREAT);
  if (handle < 0) return -1;
  if (::ftruncate(handle, 0) != 0) {
    ::close(handle);
    return -1;
  }
  return handle;
}

int FileRead(int handle, void* buffer, int count) {
  if (count <= 0) return 0;
  auto* bytes = static_cast<char*>(buffer);
  int total = 0;
  while (total < count) {
    const ssize_t got = ::read(handle, bytes + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total += static_cast<int>(got);
  }
  return total;
}

int FileWrite(int handle, const void* buffer, int count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  int total = 0;
  while (total < count) {
    const ssize_t put = ::write(handle, bytes + total, count - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return total > 0 ? total : -1;
    total += static_cast<int>(put);
  }
  return total;
}

std::int64_t FileSeek(int handle, std::int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void FileClose(int handle) {
  if (handle >= 0) ::close(handle);
}

std::int64_t FilePosition(int handle) { return FileSeek(handle, 0, SeekOrigin::Current); }

}  // namespace splicery
