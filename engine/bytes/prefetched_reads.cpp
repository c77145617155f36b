/*
 * Reads blocks of a source through two buffers: the caller holds one while a worker thread fills
 * the other with the block expected next. A mutex guards the single pending request and its
 * result, and one condition variable wakes both sides. Without read-ahead no thread exists and
 * each read goes straight to the source.
 */
#include "bytes/prefetched_reads.h"

#include <utility>

namespace splicery {

PrefetchedReads::PrefetchedReads(const ByteSource& source, std::size_t block, bool read_ahead)
    : source_(source),
      current_(PopulatedBuffer::Require(block)),
      next_(PopulatedBuffer::Require(read_ahead ? block : 0)) {
  if (read_ahead) thread_ = std::thread([this] { ReadAhead(); });
}

PrefetchedReads::~PrefetchedReads() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PrefetchedReads::ReadAhead() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (requested_ && !done_); });
    if (stopping_) return;
    const Request request = *requested_;
    std::uint8_t* into = next_.data();
    // The lock is dropped for the slow read; next_ stays untouched by Read until done_ is set.
    lock.unlock();
    const std::size_t got = source_.ReadAt(request.offset, {into, request.count});
    lock.lock();
    got_ = got;
    done_ = true;
    changed_.notify_all();
  }
}

std::size_t PrefetchedReads::TakeRequest(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return done_; });
  requested_.reset();
  done_ = false;
  return got_;
}

std::span<const std::uint8_t> PrefetchedReads::Read(std::int64_t offset, std::size_t count) {
  count = std::min(count, current_.size());
  if (!thread_.joinable()) return {current_.data(), source_.ReadAt(offset, {current_.data(), count})};
  std::unique_lock lock(mutex_);
  std::optional<std::size_t> got;
  if (requested_) {
    const bool wanted = requested_->offset == offset && requested_->count == count;
    // Even an unwanted request is waited for, because the worker may still be writing into next_.
    const std::size_t read = TakeRequest(lock);
    if (wanted) {
      std::swap(current_, next_);
      got = read;
    }
  }
  if (!got) {
    lock.unlock();
    got = source_.ReadAt(offset, {current_.data(), count});
    lock.lock();
  }
  // A whole block suggests the source goes on after it.
  if (*got == count && count > 0) {
    // After a full read of 4096 bytes at 0, the guess is 4096 bytes at 4096.
    requested_ = Request{offset + static_cast<std::int64_t>(count), count};
    changed_.notify_all();
  }
  return {current_.data(), *got};
}

}  // namespace splicery
