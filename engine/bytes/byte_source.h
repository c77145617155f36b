// Bytes read by position from something that holds a fixed number of them:
// a DAT file, or a disc image's track presented as its DAT file.
#pragma once

#include <cstdint>
#include <span>

namespace splicery {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() const = 0;
  // Copies the bytes from `offset` on into `into`; fewer at the end, none past
  // it or on a read failure.
  virtual std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const = 0;
  // The open file that holds the bytes at their own offsets, for copies the
  // kernel makes; -1 when there is none.
  virtual int Descriptor() const { return -1; }
};

}  // namespace splicery
