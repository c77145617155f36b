// The target side of a write: small writes are gathered in a buffer of its
// own, large runs of source bytes are gathered by reference, and both reach
// the file together in one gathered write at the end of what is already
// there. Counts what really reached the file and remembers the first failed
// write.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "output/pack_sink.h"

namespace splicery {

class TargetOutput final : public PackSink {
 public:
  static constexpr int kBufferSize = 64 * 1024;
  static constexpr int kMaxPieces = 1024;

  // Null when the heap has no room for the buffer. Writes go to the
  // descriptor from offset 0 on; the caller keeps it open. The write begins
  // with its first byte: only then is a regular file that still holds bytes
  // (a target held with them until now) emptied, so that a write refused or
  // stopped before it leaves the file as it was; one that cannot be emptied
  // counts as a failed write.
  static std::unique_ptr<TargetOutput> Open(int handle);

  // Copies the bytes; ignored once a write has failed.
  void Write(std::span<const std::uint8_t> bytes) override;
  // Takes the bytes by reference: they must stay as they are until Flush.
  void WriteInPlace(std::span<const std::uint8_t> bytes);
  void Flush();
  // Writes what is gathered, then copies `count` bytes of the file from
  // `offset` in the kernel (through the buffer where the kernel cannot).
  // Returns how many were copied: fewer when the file ends first or a write fails.
  std::int64_t CopyFromFile(int descriptor, std::int64_t offset, std::int64_t count);
  // Flushes; after a failed write makes room for and writes the end code
  // over the last bytes that reached the file, so the target is still closed
  // by it.
  void FinishWithEndCode();

  bool Failed() const override { return failed_; }
  // Bytes written so far, counting those gathered for the next write.
  std::int64_t Written() const { return committed_ + gathered_; }

 private:
  TargetOutput(int handle, std::unique_ptr<std::uint8_t[]> buffer) : handle_(handle), buffer_(std::move(buffer)) {
    pieces_.reserve(kMaxPieces);
  }
  void AddPiece(const std::uint8_t* bytes, std::size_t count);
  // Empties a file that still holds bytes, once, before the first byte reaches it.
  void BeginWriting();

  int handle_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  int buffered_ = 0;
  std::vector<iovec> pieces_;
  std::int64_t gathered_ = 0;
  std::int64_t committed_ = 0;
  bool failed_ = false;
  bool began_ = false;
};

}  // namespace splicery
