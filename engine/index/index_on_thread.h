// A source's picture index built on a thread of its own, so that the
// sources of a join are indexed side by side. The thread that takes it tells
// the progress and polls the break at each step the build made, as it would
// for an index it built itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

class IndexOnThread {
 public:
  // Starts the build. The source must be safe to read from two threads at
  // once, and outlive this.
  IndexOnThread(const ByteSource& source, const StreamGeometry& geometry);
  // Stops a build that still runs and waits for its thread.
  ~IndexOnThread();
  IndexOnThread(const IndexOnThread&) = delete;
  IndexOnThread& operator=(const IndexOnThread&) = delete;

  // Waits for the index, telling the build's progress as `share` percent of
  // `host`'s and polling its break at each step; none after a break. Once only.
  std::optional<PictureIndex> Take(EngineHost& host, int share);

 private:
  struct Step {
    std::int64_t done;
    std::int64_t total;
  };

  void Build(const ByteSource& source, const StreamGeometry& geometry);

  std::atomic<bool> cancel_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> steps_;  // made by the build, not yet told
  std::optional<PictureIndex> built_;
  std::exception_ptr failure_;
  bool finished_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace splicery
