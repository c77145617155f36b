/*
 * Hashes batches of byte pieces on one worker thread. While busy_ is set the worker owns hash_;
 * once it is clear the caller may read the digest. Both sides wait on changed_ and flip the flags
 * under mutex_.
 */
#include "bytes/sha256_on_thread.h"

namespace splicery {

// thread_ is declared last, so the mutex, flags and hash it uses exist before Run starts.
Sha256OnThread::Sha256OnThread() : thread_([this] { Run(); }) {}

Sha256OnThread::~Sha256OnThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Sha256OnThread::WaitUntilIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
}

void Sha256OnThread::Add(std::vector<std::span<const std::uint8_t>> batch) {
  {
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    batch_ = std::move(batch);
    busy_ = true;
  }
  changed_.notify_all();
}

std::string Sha256OnThread::HexDigest() {
  std::unique_lock lock(mutex_);
  WaitUntilIdle(lock);
  return hash_.HexDigest();
}

void Sha256OnThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    // Tested before the batch, so one handed over but not yet taken is dropped.
    if (stopping_) return;
    const std::vector<std::span<const std::uint8_t>> batch = std::move(batch_);
    // The caller waits for busy_ before it touches the hash or these bytes.
    lock.unlock();
    for (const std::span<const std::uint8_t> piece : batch) hash_.Add(piece);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace splicery
