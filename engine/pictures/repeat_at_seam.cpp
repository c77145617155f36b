#include "pictures/repeat_at_seam.h"

#include <algorithm>
#include <cstdint>

namespace splicery {

namespace {

// Two encodings of one picture measured under one level of luma a sample
// apart on average (at Video CD rates, and at the coarsest quantiser); four
// leaves room for encoders that filter differently. Neighbouring pictures of
// a slow scene match as well: the run's place is settled by IsDistinct.
constexpr std::int64_t kMatchDistance = 4 * static_cast<std::int64_t>(kThumbnailSamples);
// A scene change or a damaged picture may break a run for a picture or two.
constexpr std::size_t kMostMissesInARow = 2;
// The run's place is certain when the pictures one place off match it far
// worse: by this ratio, and by this much a sample. A slow zoom's true place
// measured 0.55 of its neighbours' distance; where a scene goes on without a
// repeat, the nearer neighbour of any place matches better than the place.
constexpr double kDistinctRatio = 0.7;
constexpr double kLeastMargin = 0.25 * kThumbnailSamples;

// Later picture j against earlier picture j + shift.
struct Pairing {
  const Thumbnails& earlier;
  const Thumbnails& later;

  std::optional<std::int64_t> Distance(std::ptrdiff_t shift, std::size_t j) const {
    const std::ptrdiff_t e = static_cast<std::ptrdiff_t>(j) + shift;
    if (e < 0 || e >= static_cast<std::ptrdiff_t>(earlier.size()) || j >= later.size()) return std::nullopt;
    const std::optional<LumaThumbnail>& a = earlier[static_cast<std::size_t>(e)];
    const std::optional<LumaThumbnail>& b = later[j];
    if (!a || !b) return std::nullopt;
    return ThumbnailDistance(*a, *b);
  }
};

// Matched later pictures first to last (places in `later`), at one shift.
struct Run {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t matched = 0;
  std::int64_t distance = 0;  // summed over the matched pictures

  double Mean() const { return static_cast<double>(distance) / static_cast<double>(matched); }
};

// The first later picture with an earlier one to match at `shift`: the
// later range's first, or where the earlier range starts inside the repeat.
std::size_t FirstPaired(std::ptrdiff_t shift) { return shift < 0 ? static_cast<std::size_t>(-shift) : 0; }

// The run that starts within the slack of the first pair and goes on while pictures match.
std::optional<Run> RunAt(const Pairing& pairing, std::ptrdiff_t shift, std::size_t start_slack) {
  std::optional<Run> run;
  std::size_t misses = 0;
  const std::size_t first = FirstPaired(shift);
  const auto earlier_end = static_cast<std::ptrdiff_t>(pairing.earlier.size()) - shift;
  const std::size_t pairs =
      std::min(pairing.later.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(earlier_end, 0)));
  for (std::size_t j = first; j < pairs; ++j) {
    if (!run && j > first + start_slack) return std::nullopt;
    const std::optional<std::int64_t> distance = pairing.Distance(shift, j);
    if (!distance) continue;
    if (*distance >= kMatchDistance) {
      if (run && ++misses > kMostMissesInARow) break;
      continue;
    }
    if (!run) run = Run{j, j, 0, 0};
    misses = 0;
    run->last = j;
    ++run->matched;
    run->distance += *distance;
  }
  return run;
}

// The mean distance of the run's later pictures to the earlier ones a place off; none when there are none.
std::optional<double> NeighbourMean(const Pairing& pairing, std::ptrdiff_t shift, const Run& run) {
  std::optional<double> best;
  for (const std::ptrdiff_t neighbour : {shift - 1, shift + 1}) {
    std::int64_t sum = 0;
    std::size_t count = 0;
    for (std::size_t j = run.first; j <= run.last; ++j) {
      if (const std::optional<std::int64_t> distance = pairing.Distance(neighbour, j)) {
        sum += *distance;
        ++count;
      }
    }
    if (count == 0) continue;
    const double mean = static_cast<double>(sum) / static_cast<double>(count);
    if (!best || mean < *best) best = mean;
  }
  return best;
}

bool IsDistinct(const Pairing& pairing, std::ptrdiff_t shift, const Run& run) {
  const std::optional<double> neighbour = NeighbourMean(pairing, shift, run);
  return neighbour && run.Mean() <= kDistinctRatio * *neighbour && *neighbour - run.Mean() >= kLeastMargin;
}

}  // namespace

std::optional<Overlap> FindRepeatAtSeam(const Thumbnails& earlier, const Thumbnails& later, const SeamLimits& limits) {
  const Pairing pairing{earlier, later};
  // An earlier range shorter than a repeat needs is matched whole.
  const std::size_t shortest = std::max<std::size_t>(std::min(limits.shortest, earlier.size()), 1);
  std::optional<Overlap> found;
  double found_mean = 0;
  // A negative shift: the earlier range starts inside the repeat, later than the later range's start.
  for (auto shift = 1 - static_cast<std::ptrdiff_t>(later.size()); shift < static_cast<std::ptrdiff_t>(earlier.size());
       ++shift) {
    const std::optional<Run> run = RunAt(pairing, shift, limits.start_slack);
    if (!run || run->matched < shortest) continue;
    const auto earlier_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(run->last) + shift);
    const bool reaches_end = earlier_last + limits.end_slack + 1 >= earlier.size();
    if (!reaches_end || (found && run->Mean() >= found_mean) || !IsDistinct(pairing, shift, *run)) continue;
    found = Overlap{static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(run->first) + shift),
                    static_cast<std::uint32_t>(earlier_last), static_cast<std::uint32_t>(run->first),
                    static_cast<std::uint32_t>(run->last)};
    found_mean = run->Mean();
  }
  return found;
}

}  // namespace splicery
