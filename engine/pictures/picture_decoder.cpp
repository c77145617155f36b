#include "pictures/picture_decoder.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "mpeg/video_bytes.h"
#include "pictures/coded_order.h"
#include "pictures/libav_handles.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/picture_packets.h"
#include "pictures/rgb_conversion.h"

namespace splicery {

namespace {

// More video than this between a group's start and a picture means a damaged index or source.
constexpr std::size_t kMaxDecodedBytes = 64 * 1024 * 1024;

using Bytes = std::vector<std::uint8_t>;

// The group's picture decoded first.
std::uint32_t FirstCoded(const PictureIndex& index, const GopEntry& gop) {
  std::uint32_t first = gop.first_picture;
  for (std::uint32_t n = gop.first_picture; n < gop.first_picture + gop.picture_count; ++n) {
    if (index.pictures[n].PictureOffset() < index.pictures[first].PictureOffset()) first = n;
  }
  return first;
}

// The start code that follows the picture's data: the next picture's in coded order.
std::int64_t EndOfPicture(const PictureIndex& index, const GopEntry* gop, std::int64_t picture_offset,
                          std::int64_t stream_end) {
  std::int64_t end = stream_end;
  const GopEntry* const last = index.gops.data() + index.gops.size();
  for (const GopEntry* g = gop; g != last && g <= gop + 1; ++g) {
    for (std::uint32_t n = g->first_picture; n < g->first_picture + g->picture_count; ++n) {
      const std::int64_t offset = index.pictures[n].PictureOffset();
      if (offset > picture_offset && offset < end) end = offset;
    }
  }
  return end;
}

// What decoding a picture takes: the groups from the one its references
// start in to its own, the sequence header in force, and where its data ends.
struct DecodeRange {
  const GopEntry* start = nullptr;
  const GopEntry* gop = nullptr;
  const SequenceHeaderEntry* sequence = nullptr;
  std::int64_t end = 0;
};

std::variant<DecodeRange, RgbPicture> DecodeRangeOf(const PictureIndex& index, std::int64_t stream_end,
                                                    std::uint32_t number) {
  if (number >= index.pictures.size()) return FailedPicture("no picture " + std::to_string(number) + " in the index");
  const GopEntry* gop = index.GopOf(number);
  if (gop == nullptr) return FailedPicture("picture " + std::to_string(number) + " is in no group of pictures");
  const PictureEntry& target = index.pictures[number];

  // A B picture shown before its open group's first picture refers to the group before.
  const GopEntry* start = gop;
  if (target.Type() == PictureCodingType::Bidirectional && !gop->closed && number < FirstCoded(index, *gop)) {
    if (gop == index.gops.data()) {
      return FailedPicture("picture " + std::to_string(number) + " refers to pictures before the stream's start");
    }
    start = gop - 1;
  }
  if (start->sequence_header >= index.sequence_headers.size()) {
    return FailedPicture("no sequence header before picture " + std::to_string(number));
  }
  return DecodeRange{start, gop, &index.sequence_headers[start->sequence_header],
                     EndOfPicture(index, gop, target.PictureOffset(), stream_end)};
}

// The sequence header, then the video from the first group on; false past the limit.
bool GatherRangeBytes(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                      const DecodeRange& range, Bytes& bytes) {
  const SequenceHeaderEntry& sequence = *range.sequence;
  const auto append = [&](VideoByteRange where) {
    return AppendVideoBytes(source, geometry, index.video_stream_code, where, kMaxDecodedBytes, bytes);
  };
  if (sequence.end_offset >= range.start->offset) return append({sequence.pack_offset, sequence.offset, range.end});
  return append({sequence.pack_offset, sequence.offset, sequence.end_offset}) &&
         append({range.start->pack_offset, range.start->offset, range.end});
}

// Decodes the packets, the k-th of which holds picture coded[k], until picture `number` comes out.
RgbPicture DecodePackets(const std::vector<Bytes>& packets, const std::vector<std::uint32_t>& coded,
                         std::uint32_t number) {
  std::string failure;
  const std::unique_ptr<MpegVideoDecoder> decoder = MpegVideoDecoder::Open(failure);
  if (!decoder) return FailedPicture(failure);
  RgbPicture found = FailedPicture("the decoder gave no picture " + std::to_string(number));
  const DecodedPictureSink take = [&](const AVFrame& picture) {
    if (picture.pts == static_cast<std::int64_t>(number)) found = RgbConverter().Convert(picture);
  };
  for (std::size_t k = 0; k < packets.size(); ++k) {
    // A damaged picture is the decoder's to conceal; only the asked-for one must come out.
    if (!decoder->Send(packets[k], coded[k], take, failure)) break;
  }
  decoder->Finish(take);
  if (!found.error.empty() && !failure.empty()) return FailedPicture(failure);
  return found;
}

}  // namespace

RgbPicture DecodePicture(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::uint32_t number) {
  std::variant<DecodeRange, RgbPicture> planned = DecodeRangeOf(index, geometry.size, number);
  if (auto* failure = std::get_if<RgbPicture>(&planned)) return std::move(*failure);
  const DecodeRange& range = std::get<DecodeRange>(planned);

  Bytes bytes;
  if (!GatherRangeBytes(source, geometry, index, range, bytes)) {
    return FailedPicture("too much video before picture " + std::to_string(number) + " to decode");
  }
  const std::vector<Bytes> packets = PicturePackets(bytes);
  const std::vector<std::uint32_t> coded = CodedOrder(index, *range.start, *range.gop, range.end);
  if (packets.size() != coded.size()) {
    return FailedPicture("the video before picture " + std::to_string(number) + " no longer matches the index");
  }
  return DecodePackets(packets, coded, number);
}

}  // namespace splicery
