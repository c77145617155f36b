/*
 * Wraps one file descriptor that a single object owns and closes; -1 marks an object whose handle
 * was moved away. The size is taken once, at opening, and bounds each later read.
 */
#include "dat_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace splicery {

std::optional<DatFileSource> DatFileSource::Open(const std::string& path) {
  // O_NONBLOCK keeps a pipe from holding the open; only regular files are taken.
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(handle);
    return std::nullopt;
  }
  // The temporary is moved into the optional, which sets its handle to -1 so that its destructor
  // does not close the file.
  return DatFileSource(handle, static_cast<std::int64_t>(status.st_size));
}

DatFileSource::DatFileSource(DatFileSource&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

DatFileSource& DatFileSource::operator=(DatFileSource&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
  }
  return *this;
}

DatFileSource::~DatFileSource() {
  if (handle_ >= 0) ::close(handle_);
}

std::size_t DatFileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const {
  if (offset < 0 || offset >= size_) return 0;
  // Clipped to the size: 16 bytes asked at offset 90 of 100 give 10.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset, into.size()));
  std::size_t total = 0;
  // pread may return fewer bytes than asked, so it is repeated. An error or early end of file
  // returns what was read so far.
  while (total < wanted) {
    const ssize_t got = ::pread(handle_, into.data() + total, wanted - total, offset + total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

}  // namespace splicery
