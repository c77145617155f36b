// Whole groups of pictures decoded into RGB, the decoder kept between
// groups: the group after the one asked for last, or the one after that,
// continues where the decoding stopped; any other group starts it anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/numbered_packets.h"
#include "pictures/picture_decoder.h"
#include "pictures/rgb_conversion.h"

namespace splicery {

class GroupDecoder {
 public:
  // The source and the index must outlive the decoder.
  GroupDecoder(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index)
      : source_(source), geometry_(geometry), index_(index) {}

  // The pictures of group `gop` (its place in the index's list), in display
  // order, the first being the group's first_picture; a picture the decoder
  // did not give has an error, as a leading B picture whose reference lies
  // before the stream's start.
  std::vector<RgbPicture> Decode(std::size_t gop);

 private:
  bool Continues(std::size_t gop) const;
  void Restart(std::size_t start);
  void Feed(std::size_t first, std::size_t last);
  void Keep(const AVFrame& picture);
  std::vector<RgbPicture> Hand(const GopEntry& gop);

  const ByteSource& source_;
  StreamGeometry geometry_;
  const PictureIndex& index_;
  std::unique_ptr<MpegVideoDecoder> decoder_;
  std::unique_ptr<NumberedPackets> packets_;
  DecodedPictureSink keep_ = [this](const AVFrame& picture) { Keep(picture); };
  RgbConverter converter_;
  std::map<std::uint32_t, RgbPicture> decoded_;  // pictures out of the decoder, not yet handed
  std::size_t next_ = 0;                         // the first group not handed yet
  std::size_t fed_ = 0;                          // groups before this one are fed
  bool finished_ = false;                        // the end of the stream was fed
  bool fed_with_header_ = false;                 // the sequence header went in front of the first group
  std::string failure_;                          // why this decoding gives no more pictures
};

}  // namespace splicery
