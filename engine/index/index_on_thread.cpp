/*
 * Runs BuildPictureIndex on a second thread while the caller of Take reports its progress. Build
 * queues steps under the mutex and signals each one; Take works through them in order, then
 * returns the index or rethrows what the build threw.
 */
#include "index/index_on_thread.h"

#include <algorithm>

#include "output/write_ending.h"

namespace splicery {

IndexOnThread::IndexOnThread(const ByteSource& source, const StreamGeometry& geometry)
    : thread_([this, &source, geometry] { Build(source, geometry); }) {}

IndexOnThread::~IndexOnThread() {
  cancel_ = true;
  thread_.join();
}

void IndexOnThread::Build(const ByteSource& source, const StreamGeometry& geometry) {
  std::optional<PictureIndex> built;
  std::exception_ptr failure;
  try {
    built = BuildPictureIndex(source, geometry, &cancel_, [this](std::int64_t done, std::int64_t total) {
      const std::lock_guard lock(mutex_);
      steps_.push_back({done, total});
      changed_.notify_one();
    });
  } catch (...) {
    // An exception leaving the thread's function would end the program, so it is carried over to
    // Take.
    failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  built_ = std::move(built);
  failure_ = failure;
  finished_ = true;
  changed_.notify_one();
}

std::optional<PictureIndex> IndexOnThread::Take(EngineHost& host, int share) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !steps_.empty() || finished_; });
    if (steps_.empty()) break;
    const Step step = steps_.front();
    steps_.pop_front();
    // The host is called without the lock, so the build can go on queueing steps meanwhile.
    lock.unlock();
    host.SetProgress(static_cast<int>(step.done * share / std::max<std::int64_t>(step.total, 1)));
    if (TakeUserBreak(host)) {
      cancel_ = true;
      return std::nullopt;
    }
    lock.lock();
  }
  if (failure_) std::rethrow_exception(failure_);
  return std::move(built_);
}

}  // namespace splicery
