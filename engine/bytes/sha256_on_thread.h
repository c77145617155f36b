// A SHA-256 digest computed on a thread of its own while the caller reads
// and writes the next bytes: the caller hands over one batch of pieces at a
// time, and keeps their bytes as they are until it hands over the next.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bytes/sha256.h"

namespace splicery {

class Sha256OnThread {
 public:
  Sha256OnThread();
  // Stops the thread; a digest not asked for is dropped.
  ~Sha256OnThread();
  Sha256OnThread(const Sha256OnThread&) = delete;
  Sha256OnThread& operator=(const Sha256OnThread&) = delete;

  // Waits until the batch before is hashed (its bytes are then free), and
  // starts on this one.
  void Add(std::vector<std::span<const std::uint8_t>> batch);
  // Waits for the last batch; the digest of everything added, as Sha256 writes it.
  std::string HexDigest();

 private:
  void Run();
  void WaitUntilIdle(std::unique_lock<std::mutex>& lock);

  Sha256 hash_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::span<const std::uint8_t>> batch_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace splicery
