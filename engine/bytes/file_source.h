// A regular file as a source, held against writers while it is open.
#pragma once

#include <memory>
#include <string>

#include "bytes/byte_source.h"
#include "bytes/file_handle.h"

namespace splicery {

class FileSource : public ByteSource {
 public:
  // Null when the path is not a regular file that can be read, or is held.
  static std::unique_ptr<FileSource> Open(const std::string& path);

  // The file's length now; -1 when it cannot be told.
  std::int64_t Size() const override { return handle_.Size(); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override;
  int Descriptor() const override { return handle_.Descriptor(); }

 private:
  explicit FileSource(FileHandle handle) : handle_(std::move(handle)) {}

  FileHandle handle_;
};

}  // namespace splicery
