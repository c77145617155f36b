#include "bytes/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace splicery {

namespace {

// Reads all of `into` from `offset` on unless the file ends or fails first;
// returns how many bytes arrived.
std::size_t ReadFully(int descriptor, std::int64_t offset, std::span<std::uint8_t> into) {
  if (offset < 0) return 0;
  std::size_t total = 0;
  while (total < into.size()) {
    const ssize_t got =
        ::pread(descriptor, into.data() + total, into.size() - total, static_cast<off_t>(offset) + total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

}  // namespace

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
  FileHandle handle = FileHandle::OpenForReading(path);
  if (!handle.IsOpen()) return nullptr;
  // Sources are read from the front to the back; the copy reads most of them.
  ::posix_fadvise(handle.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<FileSource>(new FileSource(std::move(handle)));
}

std::size_t FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const {
  return ReadFully(handle_.Descriptor(), offset, into);
}

}  // namespace splicery
