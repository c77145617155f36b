/*
 * Reads picture ranges and turns a list of them into the segments of an edit list, either the
 * ranges themselves or what lies between them. Both ends of a range belong to it.
 */
#include "join/picture_ranges.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace splicery {

namespace {

// Digits only: from_chars alone would take a sign or stop early.
std::optional<std::uint32_t> PictureNumberOf(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

Segment PictureSegment(const SourceChoice& source, std::int64_t first, std::optional<std::int64_t> last) {
  Segment segment{source, {PictureMark::Unit::Picture, first}, std::nullopt};
  if (last) segment.last = PictureMark{PictureMark::Unit::Picture, *last};
  return segment;
}

}  // namespace

std::optional<PictureRange> ParsePictureRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> first = PictureNumberOf(text.substr(0, dash));
  const std::optional<std::uint32_t> last = PictureNumberOf(text.substr(dash + 1));
  // A range of one picture, as "7-7", is valid. "5-" fails on its empty end and "1-2-3" on the
  // second dash.
  if (!first || !last || *first > *last) return std::nullopt;
  return PictureRange{*first, *last};
}

EditList KeepRanges(const SourceChoice& source, const std::vector<PictureRange>& kept) {
  EditList list;
  // The ranges stay in the order given, and repeated or overlapping ones are kept as they are.
  for (const PictureRange& range : kept) list.segments.push_back(PictureSegment(source, range.first, range.last));
  return list;
}

EditList RemoveRanges(const SourceChoice& source, std::vector<PictureRange> removed) {
  // The single pass below needs the ranges by their first picture; the list is a copy, so the
  // caller's order stays.
  std::sort(removed.begin(), removed.end(),
            [](const PictureRange& a, const PictureRange& b) { return a.first < b.first; });
  EditList list;
  // The first picture not yet removed nor kept; 64 bits, as it may lie past the last number.
  std::int64_t next = 0;
  for (const PictureRange& range : removed) {
    if (range.first > next) list.segments.push_back(PictureSegment(source, next, std::int64_t{range.first} - 1));
    // The maximum keeps a range inside an earlier one from moving back. Removing 10-19 and 15-29
    // keeps 0-9, then next goes 20, 30, and the rest starts at 30.
    next = std::max(next, std::int64_t{range.last} + 1);
  }
  // The last segment has no end, so it needs no picture count.
  if (next <= std::numeric_limits<std::uint32_t>::max()) list.segments.push_back(PictureSegment(source, next, {}));
  return list;
}

}  // namespace splicery
