/*
 * Hands out views into one large chunk, which is read again only when it lacks the bytes asked
 * for.
 */
#include "faithful/read_ahead.h"

#include <algorithm>
#include <new>

namespace splicery {

std::unique_ptr<ReadAhead> ReadAhead::Open(const ByteSource& source) {
  std::optional<PopulatedBuffer> chunk = PopulatedBuffer::Allocate(kChunkSize);
  if (!chunk) return nullptr;
  return std::unique_ptr<ReadAhead>(new (std::nothrow) ReadAhead(source, std::move(*chunk)));
}

void ReadAhead::Refill() {
  chunk_start_ = position_;
  chunk_length_ = 0;
  // Until the read returns, the chunk counts as empty and at the end, so if it throws, a later
  // Take here gives nothing rather than stale bytes.
  chunk_reaches_end_ = true;
  chunk_length_ = position_ < 0 ? 0 : static_cast<int>(source_.ReadAt(position_, chunk_.Bytes()));
  chunk_reaches_end_ = chunk_length_ < kChunkSize;
}

std::span<const std::uint8_t> ReadAhead::Take(int count) {
  if (!Holds(count)) Refill();

  const std::int64_t offset = position_ - chunk_start_;
  // A count above kChunkSize gets at most one chunk, even before the end.
  const std::int64_t available = std::clamp<std::int64_t>(chunk_start_ + chunk_length_ - position_, 0, count);
  position_ += available;
  if (available == 0) return {};
  return {chunk_.data() + offset, static_cast<std::size_t>(available)};
}

}  // namespace splicery
