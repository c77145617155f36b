// Where damage lies in a stream: the pictures whose data a byte range of the
// file touches, and when they are shown. A picture's data runs from its
// picture start code to the next picture's in the file, so a range that holds
// only audio or headers still falls inside the picture around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"

namespace splicery {

// Display numbers, lowest and highest.
struct PictureSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

class PicturePlaces {
 public:
  explicit PicturePlaces(const PictureIndex& index);

  // The pictures whose data touches the file bytes [first, end); none before the first picture.
  std::optional<PictureSpan> Touching(std::int64_t first, std::int64_t end) const;
  // The index's picture rate; none when it has no sequence header with a known rate.
  std::optional<PictureRate> Rate() const { return rate_; }
  // Whether the file byte lies after the stream's end, among the empty sectors a track ends with.
  bool AfterStreamEnd(std::int64_t offset) const { return stream_end_ && offset >= *stream_end_; }

 private:
  std::vector<std::pair<std::int64_t, std::uint32_t>> by_offset_;  // picture offset, display number
  std::optional<PictureRate> rate_;
  std::optional<std::int64_t> stream_end_;
};

// "pictures 2301-2310, 0:01:16.743-0:01:17.077": the pictures and the time
// from the first one's showing to the last one's end; "before the first
// picture" for none.
std::string PictureSpanText(const std::optional<PictureSpan>& span, const std::optional<PictureRate>& rate);

}  // namespace splicery
