/*
 * Owns one anonymous private memory mapping, made with its pages already populated and unmapped by
 * whichever object holds it last; moving hands the mapping over.
 */
#include "bytes/populated_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace splicery {

std::optional<PopulatedBuffer> PopulatedBuffer::Allocate(std::size_t size) {
  // mmap refuses a length of zero, so an empty buffer is a null pointer that Release knows not to
  // unmap.
  if (size == 0) return PopulatedBuffer(nullptr, 0);
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (bytes == MAP_FAILED) return std::nullopt;
  return PopulatedBuffer(static_cast<std::uint8_t*>(bytes), size);
}

PopulatedBuffer PopulatedBuffer::Require(std::size_t size) {
  std::optional<PopulatedBuffer> buffer = Allocate(size);
  if (!buffer) throw std::bad_alloc();
  return std::move(*buffer);
}

PopulatedBuffer::PopulatedBuffer(PopulatedBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PopulatedBuffer& PopulatedBuffer::operator=(PopulatedBuffer&& other) noexcept {
  // Without this check a self-move would unmap the very bytes it is meant to keep.
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PopulatedBuffer::~PopulatedBuffer() { Release(); }

void PopulatedBuffer::Release() {
  if (bytes_ != nullptr) ::munmap(bytes_, size_);
  bytes_ = nullptr;
  size_ = 0;
}

}  // namespace splicery
