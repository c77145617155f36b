/*
 * Decodes thumbnails on a worker thread, in batches of neighbouring groups. Start fills intra_ and
 * sizes slots_ and ready_ to match before the thread exists; Run then picks batches outward from
 * focus_ and passes each decoded picture to Keep, which fills the slot and raises its flag.
 * Thumbnail may read a slot only after seeing that flag. Signals are queued to the object's own
 * thread and dropped there if generation_ has moved on.
 */
#include "jobs/filmstrip_thumbnails.h"

#include <algorithm>

#include "faithful/facts_geometry.h"
#include "mpeg/stream_geometry.h"
#include "pictures/intra_pictures.h"
#include "util/rgb_image.h"

namespace {

// Groups decoded in one go: one read of the file, and one decoder.
constexpr std::size_t kGroupsPerBatch = 32;

// The batch not yet done nearest the focus one, or none.
std::optional<std::size_t> NearestUndone(const std::vector<bool>& done, std::size_t focus) {
  // Tries the later side first at each distance: with 5 batches and focus 2, the order is 2, 3, 1,
  // 4, 0.
  for (std::size_t distance = 0; distance < done.size(); ++distance) {
    if (focus + distance < done.size() && !done[focus + distance]) return focus + distance;
    if (distance <= focus && !done[focus - distance]) return focus - distance;
  }
  return std::nullopt;
}

}  // namespace

FilmstripThumbnails::FilmstripThumbnails(int height, QObject* parent) : QObject(parent), height_(height) {}

FilmstripThumbnails::~FilmstripThumbnails() { Stop(); }

void FilmstripThumbnails::Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                                std::shared_ptr<const splicery::PictureIndex> index) {
  // An earlier worker still uses the vectors replaced below, so it has to end first.
  Stop();
  intra_ = splicery::IntraPictureNumbers(*index);
  slots_.assign(intra_.size(), QImage());
  ready_ = std::make_unique<std::atomic<bool>[]>(intra_.size());
  stopping_ = false;
  thread_ = std::thread([this, &source, facts, index = std::move(index)] { Run(source, facts, index); });
}

void FilmstripThumbnails::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  // The worker reads generation_ without a lock, so the count may change only after this join.
  thread_.join();
  // Signals posted before the join are for a run nobody waits for now.
  ++generation_;
}

const QImage* FilmstripThumbnails::Thumbnail(std::uint32_t number) const {
  const auto found = std::lower_bound(intra_.begin(), intra_.end(), number);
  if (found == intra_.end() || *found != number) return nullptr;
  const auto slot = static_cast<std::size_t>(found - intra_.begin());
  // The acquire pairs with the release in Keep: a raised flag means the image is completely
  // stored.
  return ready_[slot].load(std::memory_order_acquire) ? &slots_[slot] : nullptr;
}

bool FilmstripThumbnails::Keep(std::uint32_t number, QImage image) {
  const auto found = std::lower_bound(intra_.begin(), intra_.end(), number);
  if (found != intra_.end() && *found == number && !image.isNull()) {
    const auto slot = static_cast<std::size_t>(found - intra_.begin());
    // A slot already filled is left alone, since Thumbnail may have given out a pointer to it.
    if (!ready_[slot].load(std::memory_order_relaxed)) {
      slots_[slot] = std::move(image);
      ready_[slot].store(true, std::memory_order_release);
      QMetaObject::invokeMethod(
          this,
          [this, number, generation = generation_] {
            if (generation == generation_) emit ThumbnailReady(number);
          },
          Qt::QueuedConnection);
    }
  }
  return !stopping_.load(std::memory_order_relaxed);
}

void FilmstripThumbnails::Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                              std::shared_ptr<const splicery::PictureIndex> index) {
  const splicery::StreamGeometry geometry = splicery::GeometryOf(facts);
  const std::size_t gops = index->gops.size();
  // Rounds up: 70 groups make 3 batches, the last holding groups 64 to 69.
  std::vector<bool> done((gops + kGroupsPerBatch - 1) / kGroupsPerBatch, false);
  const auto keep = [this](std::uint32_t number, splicery::RgbPicture picture) {
    return Keep(number, ImageOf(picture));
  };
  while (!stopping_) {
    // Read again before each batch, so a moved focus takes effect at the next one.
    const splicery::GopEntry* focus = index->GopOf(focus_.load(std::memory_order_relaxed));
    const std::size_t focus_batch = focus == nullptr ? 0 : (focus - index->gops.data()) / kGroupsPerBatch;
    const std::optional<std::size_t> batch = NearestUndone(done, focus_batch);
    if (!batch) break;
    // Marked before decoding, so a failed batch is not picked again and the loop ends.
    done[*batch] = true;
    const std::size_t first = *batch * kGroupsPerBatch;
    // A batch that fails leaves its thumbnails out; the others still come.
    std::string failure;
    splicery::DecodeIntraPictures(source, geometry, *index, first, std::min(first + kGroupsPerBatch, gops) - 1, height_,
                                  keep, failure);
  }
  if (stopping_) return;
  QMetaObject::invokeMethod(
      this,
      [this, generation = generation_] {
        if (generation == generation_) emit AllReady();
      },
      Qt::QueuedConnection);
}
