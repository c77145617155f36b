#include "pictures/picture_thumbnails.h"

#include <deque>

#include "mpeg/video_bytes.h"
#include "pictures/coded_order.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/picture_packets.h"

namespace splicery {

namespace {

// Groups of pictures are read together up to this much of the file.
constexpr std::int64_t kStretchFileBytes = 4 * 1024 * 1024;
// More video than this in one read means a damaged index or source.
constexpr std::size_t kMaxStretchBytes = 32 * 1024 * 1024;

std::string RangeText(std::uint32_t first, std::uint32_t last) {
  return "pictures " + std::to_string(first) + " to " + std::to_string(last);
}

// Sends each packet to the decoder with the display number the index gives
// it, and keeps the thumbnails of the run's pictures that come out.
class ThumbnailDecoding {
 public:
  ThumbnailDecoding(MpegVideoDecoder& decoder, std::uint32_t first, std::uint32_t last)
      : decoder_(decoder), first_(first), last_(last), thumbnails_(last - first + 1) {
    keep_ = [this](const AVFrame& picture) { Keep(picture); };
    send_ = [this](std::span<const std::uint8_t> packet) { Send(packet); };
  }

  void ExpectGroup(const PictureIndex& index, const GopEntry& gop) {
    for (const std::uint32_t number : CodedOrder(index, gop, gop)) coded_.push_back(number);
  }
  void Append(std::span<const std::uint8_t> bytes) { splitter_.Append(bytes, send_); }

  // The thumbnails, once the rest of the video is in; empty on a failure.
  Thumbnails Finish(std::string& failure) {
    splitter_.Finish(send_);
    decoder_.Finish(keep_);
    if (failure_.empty() && !coded_.empty()) failure_ = "the video of " + RangeText(first_, last_) + " ends early";
    failure = failure_;
    return failure_.empty() ? std::move(thumbnails_) : Thumbnails{};
  }
  bool Failed() const { return !failure_.empty(); }

 private:
  void Send(std::span<const std::uint8_t> packet) {
    if (Failed()) return;
    if (coded_.empty()) {
      failure_ = "the video of " + RangeText(first_, last_) + " no longer matches the index";
      return;
    }
    const std::uint32_t number = coded_.front();
    coded_.pop_front();
    decoder_.Send(packet, number, keep_, failure_);
  }

  void Keep(const AVFrame& picture) {
    if (picture.pts < first_ || picture.pts > last_) return;
    // MPEG-1 pictures are planar YUV: the first plane is luma.
    thumbnails_[static_cast<std::size_t>(picture.pts - first_)] =
        ThumbnailOfLuma(picture.data[0], picture.linesize[0], picture.width, picture.height);
  }

  MpegVideoDecoder& decoder_;
  std::uint32_t first_;
  std::uint32_t last_;
  Thumbnails thumbnails_;
  std::deque<std::uint32_t> coded_;  // the display numbers of the packets to come
  PicturePacketSplitter splitter_;
  DecodedPictureSink keep_;
  PicturePacketSink send_;
  std::string failure_;
};

// The group the decoding starts with: the one before the run's own when that
// is open, as its leading B pictures refer to the group before.
const GopEntry* StartingGroup(const PictureIndex& index, const GopEntry& own) {
  if (own.closed || &own == index.gops.data()) return &own;
  return &own - 1;
}

// The video of the sequence header in force, then of groups `start` to
// `end`, read in long stretches: each read starts a reader with a large
// buffer of its own, too large to fill for one group.
bool FeedGroups(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                const GopEntry* start, const GopEntry* end, ThumbnailDecoding& decoding) {
  const SequenceHeaderEntry& sequence = index.sequence_headers[start->sequence_header];
  const GopEntry* const after_all = index.gops.data() + index.gops.size();
  std::vector<std::uint8_t> bytes;
  const auto read = [&](VideoByteRange range) {
    bytes.clear();
    return AppendVideoBytes(source, geometry, index.video_stream_code, range, kMaxStretchBytes, bytes);
  };
  // Most often the sequence header comes right before the group, read with it.
  const bool header_apart = sequence.end_offset < start->offset;
  if (header_apart) {
    if (!read({sequence.pack_offset, sequence.offset, sequence.end_offset})) return false;
    decoding.Append(bytes);
  }
  for (const GopEntry* first = start; first <= end && !decoding.Failed();) {
    const GopEntry* last = first;
    while (last < end && (last + 1)->offset - first->offset < kStretchFileBytes) ++last;
    const std::int64_t to = last + 1 == after_all ? geometry.size : (last + 1)->offset;
    const VideoByteRange range = first == start && !header_apart
                                     ? VideoByteRange{sequence.pack_offset, sequence.offset, to}
                                     : VideoByteRange{first->pack_offset, first->offset, to};
    if (!read(range)) return false;
    for (const GopEntry* gop = first; gop <= last; ++gop) decoding.ExpectGroup(index, *gop);
    decoding.Append(bytes);
    first = last + 1;
  }
  return true;
}

}  // namespace

Thumbnails ThumbnailsOfPictures(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                                std::uint32_t first, std::uint32_t last, std::string& failure) {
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
  ThumbnailDecoding decoding(*decoder, first, last);
  if (!FeedGroups(source, geometry, index, start, end, decoding)) {
    failure = "too much video in a stretch of " + RangeText(first, last);
    return {};
  }
  return decoding.Finish(failure);
}

}  // namespace splicery
