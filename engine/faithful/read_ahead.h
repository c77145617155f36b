// The source side of the copy: a logical position that moves block by block,
// served from large reads. What Take returns stays valid until the next read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "bytes/byte_source.h"
#include "bytes/populated_buffer.h"

namespace splicery {

class ReadAhead {
 public:
  static constexpr int kChunkSize = 1 << 20;

  // Null when there is no memory for the chunk.
  static std::unique_ptr<ReadAhead> Open(const ByteSource& source);

  std::int64_t Position() const { return position_; }
  void MoveTo(std::int64_t position) { position_ = position; }
  // Moves on without reading, as a seek forward does (also past the end).
  void Skip(int count) { position_ += count; }
  // Whether the next `count` bytes can be taken without reading again, which
  // would overwrite what earlier Takes returned.
  bool Holds(int count) const {
    return position_ >= chunk_start_ && (position_ + count <= chunk_start_ + chunk_length_ ||
                                         (chunk_reaches_end_ && position_ <= chunk_start_ + chunk_length_));
  }
  // Up to `count` bytes from the position on, fewer at the end of the file;
  // the position moves past them.
  std::span<const std::uint8_t> Take(int count);

 private:
  ReadAhead(const ByteSource& source, PopulatedBuffer chunk) : source_(source), chunk_(std::move(chunk)) {}
  void Refill();

  const ByteSource& source_;
  std::int64_t position_ = 0;
  PopulatedBuffer chunk_;
  std::int64_t chunk_start_ = 0;
  int chunk_length_ = 0;
  bool chunk_reaches_end_ = false;
};

}  // namespace splicery
