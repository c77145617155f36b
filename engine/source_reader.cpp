/*
 * Fetches stretches of a file by absolute offset into one reused buffer, without using or moving
 * the descriptor's own position; a short count stands for both the end of the file and an error.
 */
#include "source_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace splicery {

std::size_t ReadFully(int descriptor, std::int64_t offset, std::span<std::uint8_t> into) {
  if (offset < 0) return 0;
  std::size_t total = 0;
  while (total < into.size()) {
    const ssize_t got =
        ::pread(descriptor, into.data() + total, into.size() - total, static_cast<off_t>(offset) + total);
    // A signal that came before any byte arrived is no failure, so the same stretch is asked for
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

std::unique_ptr<SourceReader> SourceReader::Take(const FileHandle& source) {
  // Zeroed, so Contents() is defined even before the first read.
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBufferSize]());
  if (!buffer) return nullptr;
  return std::unique_ptr<SourceReader>(new (std::nothrow) SourceReader(source.Descriptor(), std::move(buffer)));
}

std::span<const std::uint8_t> SourceReader::ReadAt(std::int64_t offset, int count) {
  const std::span<std::uint8_t> into(buffer_.get(), static_cast<std::size_t>(std::clamp(count, 0, kBufferSize)));
  return {buffer_.get(), ReadFully(descriptor_, offset, into)};
}

}  // namespace splicery
