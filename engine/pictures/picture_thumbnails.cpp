/*
 * Stretches of video read by ReadGroupStretches pass through NumberedPackets, which splits and
 * numbers them, into the MPEG-1 decoder, whose pictures come back to Keep and become thumbnails.
 * ThumbnailDecoding joins these steps by callbacks and remembers the first failure, which makes
 * the reading stop. Its Finish must be called once, after the last stretch, to flush both stages
 * and choose the error to report.
 */
#include "pictures/picture_thumbnails.h"

#include "pictures/group_stretches.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/numbered_packets.h"

namespace splicery {

namespace {

std::string RangeText(std::uint32_t first, std::uint32_t last) {
  return "pictures " + std::to_string(first) + " to " + std::to_string(last);
}

// Sends each packet to the decoder with the display number the index gives
// it, and keeps the thumbnails of the run's pictures that come out.
class ThumbnailDecoding {
 public:
  // The callbacks capture `this`, so the object must stay where it was built, and the decoder must
  // outlive it. The run is inclusive and `first` must not exceed `last`: pictures 100 to 149 get
  // 50 slots.
  ThumbnailDecoding(MpegVideoDecoder& decoder, std::uint32_t first, std::uint32_t last, const std::atomic<bool>* stop)
      : decoder_(decoder),
        first_(first),
        last_(last),
        stop_(stop),
        thumbnails_(last - first + 1),
        packets_([this](std::span<const std::uint8_t> packet, std::uint32_t number) { Send(packet, number); }) {
    keep_ = [this](const AVFrame& picture) { Keep(picture); };
  }

  void AppendGroups(std::span<const std::uint8_t> bytes, const PictureIndex& index, const GopEntry& first,
                    const GopEntry& last) {
    packets_.AppendGroups(bytes, index, first, last);
  }

  // The thumbnails, once the rest of the video is in; empty on a failure.
  Thumbnails Finish(std::string& failure) {
    // The order matters: finishing the packets can still send one to the decoder, which must
    // happen before the decoder is drained.
    packets_.Finish();
    decoder_.Finish(keep_);
    // A stop or a decoder failure is reported before a mismatch, and a mismatch before an early
    // end, since pictures are also left waiting when the numbering breaks off.
    if (failure_.empty() && !packets_.Mismatch().empty()) {
      failure_ = "the video of " + RangeText(first_, last_) + " no longer matches the index";
    }
    if (failure_.empty() && packets_.Awaited() > 0)
      failure_ = "the video of " + RangeText(first_, last_) + " ends early";
    failure = failure_;
    return failure_.empty() ? std::move(thumbnails_) : Thumbnails{};
  }
  bool Failed() const { return !failure_.empty() || !packets_.Mismatch().empty(); }

 private:
  void Send(std::span<const std::uint8_t> packet, std::uint32_t number) {
    // The flag is looked at before each packet goes to the decoder. Relaxed order is enough
    // because no other data is read on the strength of it.
    if (failure_.empty() && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      failure_ = "the decoding of " + RangeText(first_, last_) + " was stopped";
    }
    // The first failure stays: later packets are dropped, and the result of Send can be ignored
    // because `failure_` tells the same.
    if (failure_.empty()) decoder_.Send(packet, number, keep_, failure_);
  }

  void Keep(const AVFrame& picture) {
    // Whole groups are decoded, so pictures outside the run come out too and are dropped here. In
    // a run from 100, picture 120 goes into slot 20; a slot whose picture does not come out keeps
    // its default value.
    if (picture.pts < first_ || picture.pts > last_) return;
    // MPEG-1 pictures are planar YUV: the first plane is luma.
    thumbnails_[static_cast<std::size_t>(picture.pts - first_)] =
        ThumbnailOfLuma(picture.data[0], picture.linesize[0], picture.width, picture.height);
  }

  MpegVideoDecoder& decoder_;
  std::uint32_t first_;
  std::uint32_t last_;
  const std::atomic<bool>* stop_;
  Thumbnails thumbnails_;
  NumberedPackets packets_;
  DecodedPictureSink keep_;
  std::string failure_;
};

// The video of the sequence header in force, then of groups `start` to `end`.
bool FeedGroups(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                const GopEntry* start, const GopEntry* end, ThumbnailDecoding& decoding) {
  // The answer tells the reader whether to go on after each stretch.
  const StretchSink take = [&](std::span<const std::uint8_t> bytes, const GopEntry& first, const GopEntry& last) {
    decoding.AppendGroups(bytes, index, first, last);
    return !decoding.Failed();
  };
  // A failed decoding stops the reading; Finish tells why.
  return ReadGroupStretches(source, geometry, index, start, end, true, kStretchFileBytes, take) || decoding.Failed();
}

}  // namespace

Thumbnails ThumbnailsOfPictures(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                                std::uint32_t first, std::uint32_t last, std::string& failure,
                                const std::atomic<bool>* stop) {
  if (first > last || last >= index.pictures.size()) {
    failure = "no " + RangeText(first, last) + " in the index";
    return {};
  }
  const GopEntry* own = index.GopOf(first);
  const GopEntry* end = index.GopOf(last);
  if (own == nullptr || end == nullptr) {
    failure = RangeText(first, last) + " are not all in groups of pictures";
    return {};
  }
  const GopEntry* start = StartingGroup(index, *own);
  if (start->sequence_header >= index.sequence_headers.size()) {
    failure = "no sequence header before picture " + std::to_string(first);
    return {};
  }
  const std::unique_ptr<MpegVideoDecoder> decoder = MpegVideoDecoder::Open(failure);
  if (!decoder) return {};
  ThumbnailDecoding decoding(*decoder, first, last, stop);
  // A failure of the decoding itself counts as fed and is left to Finish, so false here means that
  // the reading gave up on its own.
  if (!FeedGroups(source, geometry, index, start, end, decoding)) {
    failure = "too much video in a stretch of " + RangeText(first, last);
    return {};
  }
  return decoding.Finish(failure);
}

}  // namespace splicery
