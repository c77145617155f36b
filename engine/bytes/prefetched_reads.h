// Positional reads of a source one after another, each the size of the one
// before and starting where it ended: with read-ahead, the next is made on a
// thread of its own while the caller works on the last.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "bytes/byte_source.h"
#include "bytes/populated_buffer.h"

namespace splicery {

class PrefetchedReads {
 public:
  // Reads of up to `block` bytes. `read_ahead` only for a source that may be
  // read from two threads at once.
  PrefetchedReads(const ByteSource& source, std::size_t block, bool read_ahead);
  // Waits for a read still under way.
  ~PrefetchedReads();
  PrefetchedReads(const PrefetchedReads&) = delete;
  PrefetchedReads& operator=(const PrefetchedReads&) = delete;

  // Up to `count` (at most the block) bytes from `offset`: fewer at the end
  // of the source or where it cannot be read. Valid until the next call.
  std::span<const std::uint8_t> Read(std::int64_t offset, std::size_t count);

 private:
  struct Request {
    std::int64_t offset;
    std::size_t count;
  };

  void ReadAhead();
  // The request under way, once it is done, taken off; how many bytes it read.
  std::size_t TakeRequest(std::unique_lock<std::mutex>& lock);

  const ByteSource& source_;
  PopulatedBuffer current_;  // what the last Read returned
  PopulatedBuffer next_;     // being read into while a request is under way
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Request> requested_;
  bool done_ = false;  // the request was read
  std::size_t got_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace splicery
