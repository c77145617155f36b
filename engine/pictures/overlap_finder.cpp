/*
 * Two ranges of pictures are compared where they should meet. Both sides are first checked for a
 * usable range and an equal picture rate, then a window at the earlier one's end and one at the
 * later one's start are decoded in parallel. The thumbnails go to FindRepeatAtSeam, whose
 * positions within the windows are turned back into display numbers. An empty result with an empty
 * failure means that no repeat was found.
 */
#include "pictures/overlap_finder.h"

#include <future>

#include "mpeg/frame_time_text.h"
#include "pictures/picture_thumbnails.h"
#include "pictures/repeat_at_seam.h"

namespace splicery {

namespace {

// Discs overlap by seconds; a minute on each side leaves room to spare.
constexpr std::int64_t kWindowSeconds = 60;

// Pictures a stretch of `seconds` holds at `rate`, rounded.
std::uint32_t PicturesIn(double seconds, PictureRate rate) {
  // At 30000/1001 pictures a second, 60 seconds come to 1798.2 and give 1798; at 25, half a second
  // is 12.5 and gives 13.
  return static_cast<std::uint32_t>(seconds * rate.numerator / rate.denominator + 0.5);
}

// The side's picture rate, that of the sequence header in force at its first
// picture; none and why in `failure` when the side cannot be compared.
std::optional<PictureRate> RateOfSide(const OverlapSide& side, const char* name, std::string& failure) {
  const PictureIndex& index = side.index;
  const std::string where = std::string("the ") + name + " source";
  if (index.pictures.empty()) {
    failure = where + " has no picture in its index";
    return std::nullopt;
  }
  // FindOverlap subtracts `first` from `last` in unsigned arithmetic, so a reversed range has to
  // be turned away here.
  if (side.first > side.last || side.last >= index.pictures.size()) {
    failure = where + " has no pictures " + std::to_string(side.first) + " to " + std::to_string(side.last);
    return std::nullopt;
  }
  const GopEntry* gop = index.GopOf(side.first);
  if (gop == nullptr || gop->sequence_header >= index.sequence_headers.size()) {
    failure = where + " has no sequence header before picture " + std::to_string(side.first);
    return std::nullopt;
  }
  const std::optional<PictureRate> rate = PictureRateOfCode(index.sequence_headers[gop->sequence_header].rate_code);
  if (!rate) failure = where + " has no picture rate";
  return rate;
}

bool SameRate(PictureRate a, PictureRate b) {
  // Cross-multiplying compares the fractions exactly, and 64 bits hold the products: 30000/1001
  // against 30/1 compares 30000 with 30030, so they differ.
  return static_cast<std::int64_t>(a.numerator) * b.denominator ==
         static_cast<std::int64_t>(b.numerator) * a.denominator;
}

Thumbnails ThumbnailsOfSide(const OverlapSide& side, std::uint32_t first, std::uint32_t last, const char* name,
                            std::string& failure) {
  Thumbnails thumbnails = ThumbnailsOfPictures(side.source, side.geometry, side.index, first, last, failure, side.stop);
  if (!failure.empty()) failure = std::string("the ") + name + " source: " + failure;
  return thumbnails;
}

}  // namespace

std::optional<Overlap> FindOverlap(const OverlapSide& earlier, const OverlapSide& later, std::string& failure) {
  failure.clear();
  const std::optional<PictureRate> rate = RateOfSide(earlier, "earlier", failure);
  if (!rate) return std::nullopt;
  const std::optional<PictureRate> later_rate = RateOfSide(later, "later", failure);
  if (!later_rate) return std::nullopt;
  if (!SameRate(*rate, *later_rate)) {
    failure = "the two sources have different picture rates";
    return std::nullopt;
  }

  const std::uint32_t window = PicturesIn(kWindowSeconds, *rate);
  // Both ends are inclusive, hence the window less one: with pictures 0 to 9000 and a window of
  // 1500, this gives 7501. The minimum keeps a shorter range from reaching past its own first or
  // last picture.
  const std::uint32_t earlier_first = earlier.last - std::min(earlier.last - earlier.first, window - 1);
  const std::uint32_t later_last = later.first + std::min(later.last - later.first, window - 1);
  // The two windows decode at once, each with its own decoder.
  std::string later_failure;
  // The task writes to its own string, as the other side writes `failure` at the same time;
  // `later_failure` may be read only after get() has returned.
  std::future<Thumbnails> later_decoding = std::async(
      std::launch::async, [&] { return ThumbnailsOfSide(later, later.first, later_last, "later", later_failure); });
  const Thumbnails earlier_thumbnails = ThumbnailsOfSide(earlier, earlier_first, earlier.last, "earlier", failure);
  const Thumbnails later_thumbnails = later_decoding.get();
  // When both sides fail, the earlier one's reason is the one reported.
  if (failure.empty()) failure = later_failure;
  if (!failure.empty()) return std::nullopt;

  const SeamLimits limits{PicturesIn(0.5, *rate), PicturesIn(0.5, *rate), PicturesIn(1, *rate)};
  std::optional<Overlap> repeat = FindRepeatAtSeam(earlier_thumbnails, later_thumbnails, limits);
  if (!repeat) return std::nullopt;
  // The repeat counts from the start of each window: position 1400 in a window that starts at
  // picture 7501 is picture 8901.
  return Overlap{earlier_first + repeat->earlier_first, earlier_first + repeat->earlier_last,
                 later.first + repeat->later_first, later.first + repeat->later_last};
}

}  // namespace splicery
