// The target side of a write: gathers bytes into large writes, counts what
// really reached the file, and remembers the first failed write.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace splicery {

class TargetOutput {
 public:
  static constexpr int kChunkSize = 1 << 20;

  // Null when the heap has no room for the chunk.
  static std::unique_ptr<TargetOutput> Open(int handle);

  // Ignored once a write has failed.
  void Write(std::span<const std::uint8_t> bytes);
  void Flush();
  // Flushes; after a failed write makes room for and writes the end code
  // over the last bytes that reached the file, so the target is still closed
  // by it.
  void FinishWithEndCode();

  bool Failed() const { return failed_; }
  // Bytes written so far, counting those still gathered for the next write.
  std::int64_t Written() const { return committed_ + pending_; }

 private:
  TargetOutput(int handle, std::unique_ptr<std::uint8_t[]> chunk) : handle_(handle), chunk_(std::move(chunk)) {}
  void Put(const std::uint8_t* bytes, int count);

  int handle_;
  std::unique_ptr<std::uint8_t[]> chunk_;
  int pending_ = 0;
  std::int64_t committed_ = 0;
  bool failed_ = false;
};

}  // namespace splicery
