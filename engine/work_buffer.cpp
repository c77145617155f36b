/*
 * Reads from a handle's current position into the start of one zeroed block; bytes beyond the
 * filled count are left over from earlier reads.
 */
#include "work_buffer.h"

#include <algorithm>
#include <new>

#include "file_io.h"

namespace splicery {

std::unique_ptr<WorkBuffer> WorkBuffer::Take() {
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[kSize]());
  if (!bytes) return nullptr;
  return std::unique_ptr<WorkBuffer>(new (std::nothrow) WorkBuffer(std::move(bytes)));
}

int WorkBuffer::Read(int handle, int count) {
  filled_ = std::max(0, FileRead(handle, bytes_.get(), std::clamp(count, 0, kSize)));
  return filled_;
}

}  // namespace splicery
