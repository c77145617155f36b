#include "bytes/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace splicery {

namespace {

// Linux lets any number of opens share a file; the lock is what refuses
// one: readers share theirs, a writer holds its own alone.
int OpenHeld(const std::string& path, int flags, int lock) {
  if (path.empty()) return -1;
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) return -1;
  if (::flock(descriptor, lock | LOCK_NB) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = other.Release();
  }
  return *this;
}

// Only a regular file has a size and an end: a folder has no bytes, and a
// device or a pipe may never end. O_NONBLOCK keeps a pipe from holding the open.
FileHandle FileHandle::OpenForReading(const std::string& path) {
  FileHandle handle(OpenHeld(path, O_RDONLY | O_NONBLOCK, LOCK_SH));
  if (!handle.IsOpen()) return handle;
  struct stat status {};
  if (::fstat(handle.descriptor_, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(handle.descriptor_, F_SETFL, O_RDONLY) != 0) {
    handle.Close();
  }
  return handle;
}

// Only a file that holds bytes is emptied: on ext4 a truncation to zero makes
// the close start writing the file back at once, which a new file need not wait for.
FileHandle FileHandle::Create(const std::string& path) {
  FileHandle handle = CreateKeepingBytes(path);
  if (handle.IsOpen() && handle.Size() != 0 && ::ftruncate(handle.descriptor_, 0) != 0) handle.Close();
  return handle;
}

FileHandle FileHandle::CreateKeepingBytes(const std::string& path) {
  return FileHandle(OpenHeld(path, O_RDWR | O_CREAT, LOCK_EX));
}

std::int64_t FileHandle::Size() const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

void FileHandle::Close() {
  if (descriptor_ >= 0) ::close(Release());
}

}  // namespace splicery
