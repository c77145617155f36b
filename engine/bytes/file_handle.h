// A file descriptor that closes itself. A handle for reading shares an
// advisory lock on its file with other readers; a created one holds the
// file alone. So a source can be read by others but never chosen as a
// target, and a target is read by no one while it is written.
#pragma once

#include <cstdint>
#include <string>

namespace splicery {

class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // An existing regular file, for reading; not open on failure or when a writer holds the file.
  static FileHandle OpenForReading(const std::string& path);
  // Creates or empties a file for reading and writing; not open on failure or
  // when anyone holds the file. An existing file is emptied only once the hold is taken.
  static FileHandle Create(const std::string& path);
  // As Create, but an existing file keeps its bytes: the write that takes the
  // handle empties it as it begins (TargetOutput::Open), so that a target let
  // go before its write is left as it was.
  static FileHandle CreateKeepingBytes(const std::string& path);

  bool IsOpen() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }
  // The file's length in bytes; -1 when it cannot be told.
  std::int64_t Size() const;
  void Close();

 private:
  explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
  int Release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

  int descriptor_ = -1;
};

}  // namespace splicery
