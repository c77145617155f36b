// The picture index of the open source, built on a thread of its own after
// the analysis so that page 2 is usable at once; for a DAT source the same
// thread then checks the health of every sector.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

class BackgroundIndex : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundIndex(QObject* parent = nullptr) : QObject(parent) {}
  ~BackgroundIndex() override;

  // Drops the index there is and starts reading `source`, which must stay
  // open until Stop() returns or Finished is emitted.
  void Start(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry, bool check_sectors);
  // Cancels a build still running, waits for its thread and drops what it
  // found; a finished index stays.
  void Stop();
  // Stop(), and the finished index goes too.
  void Clear();

  bool IsRunning() const { return thread_.joinable() && !index_; }
  // Null until Finished.
  std::shared_ptr<const splicery::PictureIndex> Index() const { return index_; }

 signals:
  // Percent of the source read.
  void Progress(int percent);
  // One analysis log line with the sector check's outcome.
  void SectorCheckDone(const QString& line);
  void Finished();

 private:
  // Runs `deliver` on the window's thread unless the build that posted it was
  // stopped in the meantime.
  template <typename Deliver>
  void Post(int generation, Deliver deliver);

  std::thread thread_;
  std::atomic<bool> cancel_{false};
  // Counts the builds started and stopped; results of an older one are dropped.
  int generation_ = 0;
  std::shared_ptr<const splicery::PictureIndex> index_;
};
