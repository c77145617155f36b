// The pictures a playback has decoded ahead of the one shown, handed from
// the decoding thread to the window's. The decoder waits while the queue is
// full; a new playback, or none, turns away what the one before still sends.
#pragma once

#include <QImage>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

struct PlaybackItem {
  std::uint32_t number = 0;
  QImage image;      // null when the decoder failed on the picture
  bool end = false;  // no picture: the playback ran out of them
};

class PlaybackQueue {
 public:
  explicit PlaybackQueue(std::size_t capacity) : capacity_(capacity) {}

  // Empties the queue for the playback of that serial.
  void Reset(int serial);
  // Waits for room; false, with nothing queued, once the playback of
  // `serial` is no longer the one under way.
  bool Push(int serial, PlaybackItem item);
  // The picture due next, if decoded, left in the queue.
  std::optional<PlaybackItem> Front() const;
  void Pop();

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<PlaybackItem> items_;  // guarded by mutex_
  int serial_ = -1;                 // guarded by mutex_
};
