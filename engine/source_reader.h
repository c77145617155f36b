// Positional reads of the source into the engine's small work buffer: "the
// bytes at this offset, at most 3000 of them". Every read of the analysis,
// the locator and the lead-in goes through it; only the copy reads more.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "file_handle.h"

namespace splicery {

class SourceReader {
 public:
  static constexpr int kBufferSize = 3000;

  // Null when the heap has no block to give.
  static std::unique_ptr<SourceReader> Take(const FileHandle& source);

  // Up to `count` bytes (never more than kBufferSize) from `offset` on, fewer
  // at the end of the file, none on failure or before the file's start. What
  // it returns stays valid until the next read.
  std::span<const std::uint8_t> ReadAt(std::int64_t offset, int count);
  // The whole buffer: what the last read placed at its start, and beyond
  // that whatever earlier reads left there.
  std::span<const std::uint8_t> Contents() const { return {buffer_.get(), kBufferSize}; }

 private:
  SourceReader(int descriptor, std::unique_ptr<std::uint8_t[]> buffer)
      : descriptor_(descriptor), buffer_(std::move(buffer)) {}

  int descriptor_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

// Reads all `count` bytes from `offset` into `into` unless the file ends or
// fails first; returns how many arrived.
std::size_t ReadFully(int descriptor, std::int64_t offset, std::span<std::uint8_t> into);

}  // namespace splicery
