#include "pictures/intra_pictures.h"

#include <memory>

#include "pictures/group_stretches.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/numbered_packets.h"
#include "pictures/rgb_conversion.h"

namespace splicery {

int ScaledWidth(int width, int height, int to_height) {
  if (height <= 0) return 0;
  // Adding half the height rounds to nearest: 720x576 at 50 rows is 62.5, giving 63. The 64-bit
  // product avoids int overflow.
  return static_cast<int>((static_cast<std::int64_t>(width) * to_height + height / 2) / height);
}

bool DecodeIntraPictures(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::size_t first_gop, std::size_t last_gop, int to_height, const ScaledPictureSink& take,
                         std::string& failure) {
  if (first_gop > last_gop || last_gop >= index.gops.size()) {
    failure = "no groups " + std::to_string(first_gop) + " to " + std::to_string(last_gop) + " in the index";
    return false;
  }
  const std::unique_ptr<MpegVideoDecoder> decoder = MpegVideoDecoder::Open(failure);
  if (!decoder) return false;
  RgbConverter converter;
  bool stopped = false;
  const DecodedPictureSink scale = [&](const AVFrame& picture) {
    // The decoder may still give pictures after the caller has declined one; those are not passed
    // on.
    if (stopped) return;
    const int width = ScaledWidth(picture.width, picture.height, to_height);
    stopped = !take(static_cast<std::uint32_t>(picture.pts), converter.Convert(picture, width, to_height));
  };
  NumberedPackets packets([&](std::span<const std::uint8_t> packet, std::uint32_t number) {
    if (failure.empty() && !stopped && index.pictures[number].Type() == PictureCodingType::Intra) {
      decoder->Send(packet, number, scale, failure);
    }
  });
  const StretchSink feed = [&](std::span<const std::uint8_t> bytes, const GopEntry& first, const GopEntry& last) {
    packets.AppendGroups(bytes, index, first, last);
    if (failure.empty()) failure = packets.Mismatch();
    return failure.empty() && !stopped;
  };
  const GopEntry* const gops = index.gops.data();
  const bool read =
      ReadGroupStretches(source, geometry, index, gops + first_gop, gops + last_gop, true, kStretchFileBytes, feed);
  if (!failure.empty()) return false;
  // A stop asked for by the caller is no failure, so only an unexplained false counts as too much
  // video.
  if (!read && !stopped) {
    failure = "too much video in groups " + std::to_string(first_gop) + " to " + std::to_string(last_gop);
    return false;
  }
  packets.Finish();
  // The last I picture comes out once the decoder is told no more follow.
  decoder->Finish(scale);
  return failure.empty();
}

}  // namespace splicery
