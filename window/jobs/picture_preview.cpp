/*
 * Finds and decodes the two end pictures of a range on a worker thread. Request leaves the range
 * in waiting_ with a new serial and wakes Run, which takes it, decodes both ends and queues the
 * result to the object's own thread. There the serial is compared with serial_, so a newer request
 * or a Stop discards it.
 */
#include "jobs/picture_preview.h"

#include <algorithm>
#include <exception>

#include "cut_pictures.h"
#include "faithful/facts_geometry.h"
#include "mpeg/stream_geometry.h"
#include "pictures/picture_decoder.h"
#include "util/rgb_image.h"

namespace {

PreviewPicture Decode(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry,
                      const splicery::PictureIndex& index, std::optional<std::uint32_t> number) {
  if (!number) return {};
  return {number, ImageOf(splicery::DecodePicture(source, geometry, index, *number))};
}

// The pictures asked for themselves, the end within the index.
splicery::ExactCutEnds FrameExactEnds(const splicery::PictureIndex& index, std::int32_t start, std::int32_t end) {
  const auto count = static_cast<std::int64_t>(index.pictures.size());
  // With 100 pictures, 90 to 200 gives 90 and 99, while a start of 100 gives neither end.
  if (start < 0 || start > end || start >= count) return {};
  return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(std::min<std::int64_t>(end, count - 1))};
}

}  // namespace

PicturePreview::~PicturePreview() { Stop(); }

void PicturePreview::Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                           std::shared_ptr<const splicery::PictureIndex> index) {
  Stop();
  stopping_ = false;
  thread_ = std::thread([this, &source, facts, index = std::move(index)] { Run(source, facts, index); });
}

void PicturePreview::Stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Run checks stopping_ first, so a range still waiting would not be decoded anyway.
    waiting_.reset();
  }
  wake_.notify_one();
  thread_.join();
  // Pictures posted before the join are for a range nobody waits for now.
  ++serial_;
}

void PicturePreview::Request(std::int32_t start_frame, std::int32_t end_frame, CutEnds ends) {
  // Without a running thread the request is dropped, not kept for a later Start.
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    // Overwrites a range not yet taken; the raised serial_ also outdates one being decoded.
    waiting_ = Range{start_frame, end_frame, ends, ++serial_};
  }
  wake_.notify_one();
}

void PicturePreview::Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                         std::shared_ptr<const splicery::PictureIndex> index) {
  const splicery::StreamGeometry geometry = splicery::GeometryOf(facts);
  for (;;) {
    Range range{};
    {
      std::unique_lock lock(mutex_);
      // The condition is tested before sleeping, so a request made while Run was decoding is not
      // missed.
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) return;
      range = *waiting_;
      // Emptied so the next wait sleeps until a new request; the lock ends here, leaving Request
      // free during the decoding.
      waiting_.reset();
    }
    splicery::ExactCutEnds ends;
    if (range.ends == CutEnds::FrameExact) {
      ends = FrameExactEnds(*index, range.start_frame, range.end_frame);
    } else if (range.ends == CutEnds::Exact) {
      ends = splicery::ExactCutEndsOf(*index, range.start_frame, range.end_frame);
    } else {
      try {
        ends.first = splicery::FirstPictureOfCut(source, facts, *index, range.start_frame);
      } catch (const std::exception&) {
        // A frame count of 0, or no memory for the search: no first picture to show.
      }
      ends.last = splicery::LastPictureOfCut(facts, *index, range.end_frame);
    }
    PreviewPicture first = Decode(source, geometry, *index, ends.first);
    PreviewPicture last = Decode(source, geometry, *index, ends.last);
    QMetaObject::invokeMethod(
        this,
        [this, serial = range.serial, first = std::move(first), last = std::move(last)] {
          if (serial == serial_) emit Decoded(first, last);
        },
        Qt::QueuedConnection);
  }
}
