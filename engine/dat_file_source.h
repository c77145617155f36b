// A DAT file (or any regular file) as a ByteSource, read with pread.
#pragma once

#include <optional>
#include <string>

#include "byte_source.h"

namespace splicery {

class DatFileSource : public ByteSource {
 public:
  // Empty when the path is not a regular file that can be read.
  static std::optional<DatFileSource> Open(const std::string& path);

  DatFileSource(DatFileSource&& other) noexcept;
  DatFileSource& operator=(DatFileSource&& other) noexcept;
  DatFileSource(const DatFileSource&) = delete;
  DatFileSource& operator=(const DatFileSource&) = delete;
  ~DatFileSource() override;

  std::int64_t Size() const override { return size_; }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override;

 private:
  DatFileSource(int handle, std::int64_t size) : handle_(handle), size_(size) {}

  int handle_;
  std::int64_t size_;
};

}  // namespace splicery
