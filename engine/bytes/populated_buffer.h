// Memory for a large buffer with all its pages in place from the start. A
// page fault on every first touch costs some virtual machines more than the
// copy into the page; one call that maps them all costs a tenth of that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace splicery {

class PopulatedBuffer {
 public:
  // None when the memory cannot be had.
  static std::optional<PopulatedBuffer> Allocate(std::size_t size);
  // Throws std::bad_alloc when the memory cannot be had, as a vector would.
  static PopulatedBuffer Require(std::size_t size);

  PopulatedBuffer(PopulatedBuffer&& other) noexcept;
  PopulatedBuffer& operator=(PopulatedBuffer&& other) noexcept;
  PopulatedBuffer(const PopulatedBuffer&) = delete;
  PopulatedBuffer& operator=(const PopulatedBuffer&) = delete;
  ~PopulatedBuffer();

  std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> Bytes() const { return {bytes_, size_}; }

 private:
  PopulatedBuffer(std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  void Release();

  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace splicery
