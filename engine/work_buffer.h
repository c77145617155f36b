// The small heap block every header read of the engine goes into.
#pragma once

#include <cstdint>
#include <memory>

namespace splicery {

class WorkBuffer {
 public:
  static constexpr int kSize = 3000;

  // Null when the heap has no block to give.
  static std::unique_ptr<WorkBuffer> Take();

  // Reads up to `count` bytes (never more than kSize) from the handle's
  // position into the start of the buffer; returns how many arrived (0 on failure).
  int Read(int handle, int count);

  std::uint8_t* Bytes() { return bytes_.get(); }
  const std::uint8_t* Bytes() const { return bytes_.get(); }
  // How many bytes the last read placed in the buffer.
  int Filled() const { return filled_; }

 private:
  explicit WorkBuffer(std::unique_ptr<std::uint8_t[]> bytes) : bytes_(std::move(bytes)) {}

  std::unique_ptr<std::uint8_t[]> bytes_;
  int filled_ = 0;
};

// Offsets of a full buffer at which a pack start code is looked for.
inline constexpr int kPackSearchCandidates = WorkBuffer::kSize - 4;

// The number of offsets at which a pattern of `length` bytes lies wholly
// inside the first `filled` bytes, at most `limit`.
inline int CandidatesWithin(int limit, int filled, int length) {
  const int fitting = filled - length + 1;
  return fitting < limit ? fitting : limit;
}

}  // namespace splicery
