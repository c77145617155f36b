// Positional reads of the source into the engine's small work buffer: "the
// bytes at this offset, at most 3000 of them". Every read of the analysis,
// the locator and the lead-in goes through it; only the copy reads more.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "bytes/byte_source.h"

namespace splicery {

class SourceReader {
 public:
  static constexpr int kBufferSize = 3000;

  // Null when the heap has no block to give.
  static std::unique_ptr<SourceReader> Take(const ByteSource& source);

  // Up to `count` bytes (never more than kBufferSize) from `offset` on, fewer
  // at the end of the file, none on failure or before the file's start. What
  // it returns stays valid until the next read.
  std::span<const std::uint8_t> ReadAt(std::int64_t offset, int count);
  // The whole buffer: what the last read placed at its start, and beyond
  // that whatever earlier reads left there.
  std::span<const std::uint8_t> Contents() const { return {buffer_.get(), kBufferSize}; }

 private:
  SourceReader(const ByteSource& source, std::unique_ptr<std::uint8_t[]> buffer)
      : source_(source), buffer_(std::move(buffer)) {}

  const ByteSource& source_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace splicery
