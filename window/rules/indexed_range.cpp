/*
 * Turns the page's start and end into first and last picture numbers, by bounds checks for the
 * exact cut and by the cut's own picture search for the faithful one.
 */
#include "rules/indexed_range.h"

#include <algorithm>

#include "cut_pictures.h"

namespace {

// A missing end or a reversed pair gives none; equal ends make a range of one picture.
std::optional<IndexedRange> RangeOf(std::optional<std::uint32_t> first, std::optional<std::uint32_t> last) {
  if (!first || !last || *first > *last) return std::nullopt;
  return IndexedRange{*first, *last};
}

}  // namespace

std::optional<IndexedRange> ExactIndexedRange(const splicery::PictureIndex& index, std::int32_t start,
                                              std::int32_t end) {
  const auto pictures = static_cast<std::int64_t>(index.pictures.size());
  if (start < 0 || start >= pictures || end < 0) return std::nullopt;
  // With 100 pictures an end of 100 becomes 99. The start check has already ruled out an empty
  // index, so `pictures - 1` is not negative.
  return RangeOf(static_cast<std::uint32_t>(start),
                 static_cast<std::uint32_t>(std::min<std::int64_t>(end, pictures - 1)));
}

std::optional<IndexedRange> FaithfulIndexedRange(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                                                 const splicery::PictureIndex& index, std::int32_t start_frame,
                                                 std::int32_t end_frame) {
  return RangeOf(splicery::FirstPictureOfCut(source, facts, index, start_frame),
                 splicery::LastPictureOfCut(facts, index, end_frame));
}
