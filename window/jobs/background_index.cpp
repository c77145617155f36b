/*
 * Builds the picture index on a worker thread and hands progress, the sector check's line and the
 * finished index back through queued calls on the object's own thread. Start notes the current
 * generation, the worker tags each posted call with it, and a call whose number is out of date
 * does nothing. The worker itself touches neither index_ nor generation_, so both do without a
 * lock as long as Start, Stop and Clear are called on the object's thread.
 */
#include "jobs/background_index.h"

#include "disc/sector_check.h"

namespace {

QString SectorCheckLine(const splicery::SectorHealth& health) {
  const QString counts =
      QStringLiteral("%1 damaged sectors of %2").arg(health.damaged.size()).arg(health.total_sectors);
  if (health.read_failed)
    return QStringLiteral("[WARNING] Sector check: the source could not be read to its end; ") + counts;
  return QStringLiteral("[INFO] Sector check: ") + counts;
}

}  // namespace

BackgroundIndex::~BackgroundIndex() { Stop(); }

template <typename Deliver>
void BackgroundIndex::Post(int generation, Deliver deliver) {
  QMetaObject::invokeMethod(
      this,
      [this, generation, deliver = std::move(deliver)]() mutable {
        if (generation == generation_) deliver();
      },
      Qt::QueuedConnection);
}

void BackgroundIndex::Start(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry,
                            bool check_sectors) {
  Clear();
  cancel_ = false;
  const int generation = generation_;
  thread_ = std::thread([this, &source, geometry, check_sectors, generation] {
    int shown = -1;
    auto index = std::make_shared<splicery::PictureIndex>(
        splicery::BuildPictureIndex(source, geometry, &cancel_, [&](std::int64_t done, std::int64_t total) {
          // 50 done of 200 gives 25; a total of zero counts as 100 and avoids the division.
          const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
          // Only changes cross to the window's thread, not every block read.
          if (percent == shown) return;
          shown = percent;
          Post(generation, [this, percent] { emit Progress(percent); });
        }));
    if (cancel_) return;
    if (check_sectors) {
      const QString line = SectorCheckLine(splicery::CheckSectorHealth(source));
      // The sector check gets no cancel flag, so a Stop during it waits until the check ends.
      if (cancel_) return;
      Post(generation, [this, line] { emit SectorCheckDone(line); });
    }
    // Posted last, so Finished follows all progress and the sector line; index_ is set first, so
    // slots find it there.
    Post(generation, [this, index = std::move(index)]() mutable {
      index_ = std::move(index);
      emit Finished();
    });
  });
}

void BackgroundIndex::Stop() {
  if (!thread_.joinable()) return;
  cancel_ = true;
  thread_.join();
  // What the thread posted and has not been delivered yet belongs to a build
  // that is over.
  if (!index_) ++generation_;
}

void BackgroundIndex::Clear() {
  Stop();
  index_.reset();
  ++generation_;
}
