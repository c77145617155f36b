/*
 * Passes pictures between two threads under one mutex, the serial deciding whose are taken and
 * Reset waking a Push that waits.
 */
#include "editor/playback_queue.h"

void PlaybackQueue::Reset(int serial) {
  {
    const std::lock_guard lock(mutex_);
    items_.clear();
    serial_ = serial;
  }
  room_.notify_all();
}

bool PlaybackQueue::Push(int serial, PlaybackItem item) {
  std::unique_lock lock(mutex_);
  // The serial is tested again after the wait, as Reset also makes room by emptying the queue.
  room_.wait(lock, [&] { return serial != serial_ || items_.size() < capacity_; });
  if (serial != serial_) return false;
  items_.push_back(std::move(item));
  return true;
}

std::optional<PlaybackItem> PlaybackQueue::Front() const {
  const std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  return items_.front();
}

void PlaybackQueue::Pop() {
  {
    const std::lock_guard lock(mutex_);
    if (!items_.empty()) items_.pop_front();
  }
  room_.notify_all();
}
