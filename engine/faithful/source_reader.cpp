/*
 * Owns one fixed work buffer and refills it from its start on each positional read of the source.
 */
#include "faithful/source_reader.h"

#include <algorithm>
#include <new>

namespace splicery {

std::unique_ptr<SourceReader> SourceReader::Take(const ByteSource& source) {
  // The trailing parentheses zero the buffer, so Contents() is defined even past a short first
  // read.
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBufferSize]());
  if (!buffer) return nullptr;
  return std::unique_ptr<SourceReader>(new (std::nothrow) SourceReader(source, std::move(buffer)));
}

std::span<const std::uint8_t> SourceReader::ReadAt(std::int64_t offset, int count) {
  const std::span<std::uint8_t> into(buffer_.get(), static_cast<std::size_t>(std::clamp(count, 0, kBufferSize)));
  return {buffer_.get(), offset < 0 ? 0 : source_.ReadAt(offset, into)};
}

}  // namespace splicery
