/*
 * Sorts the pictures by file offset once, then finds those a byte range touches by binary search
 * and words them as a span of display numbers.
 */
#include "rip/damage_places.h"

#include <algorithm>

namespace splicery {

PicturePlaces::PicturePlaces(const PictureIndex& index) : stream_end_(index.stream_end) {
  by_offset_.reserve(index.pictures.size());
  for (std::uint32_t number = 0; number < index.pictures.size(); ++number) {
    by_offset_.emplace_back(index.pictures[number].PictureOffset(), number);
  }
  std::sort(by_offset_.begin(), by_offset_.end());
  if (!index.sequence_headers.empty()) rate_ = PictureRateOfCode(index.sequence_headers.front().rate_code);
}

std::optional<PictureSpan> PicturePlaces::Touching(std::int64_t first, std::int64_t end) const {
  const auto starts_at_or_after = [&](std::int64_t offset) {
    // Number 0 sorts ahead of any other at the same offset, so a picture that starts exactly at
    // `end` stays out.
    return std::lower_bound(by_offset_.begin(), by_offset_.end(), std::pair<std::int64_t, std::uint32_t>(offset, 0));
  };
  // The picture before the first one starting in the range runs into it.
  auto from = starts_at_or_after(first);
  // With pictures at 100, 200 and 300, the range [150, 250) finds 200, steps back to 100 and stops
  // before 300.
  if (from != by_offset_.begin()) --from;
  const auto to = starts_at_or_after(end);
  if (end <= first || from >= to) return std::nullopt;
  // File order need not be display order: touched pictures numbered 5, 3, 4 give the span 3-5.
  PictureSpan span{from->second, from->second};
  for (auto picture = from; picture != to; ++picture) {
    span.first = std::min(span.first, picture->second);
    span.last = std::max(span.last, picture->second);
  }
  return span;
}

std::string PictureSpanText(const std::optional<PictureSpan>& span, const std::optional<PictureRate>& rate) {
  if (!span) return "before the first picture";
  std::string text = span->first == span->last
                         ? "picture " + std::to_string(span->first)
                         : "pictures " + std::to_string(span->first) + "-" + std::to_string(span->last);
  if (rate) {
    text += ", " + MillisecondTimeText(span->first, *rate) + "-" + MillisecondTimeText(span->last + 1, *rate);
  }
  return text;
}

}  // namespace splicery
