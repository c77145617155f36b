// Where the first pictures of one run of thumbnails repeat the last pictures
// of another: the seam between two discs of a film, each encoded apart.
#pragma once

#include <cstddef>
#include <optional>

#include "join/overlap.h"
#include "pictures/luma_thumbnail.h"

namespace splicery {

struct SeamLimits {
  std::size_t start_slack = 0;  // pictures that may come before the repeat's first match
  std::size_t end_slack = 0;    // earlier pictures that may follow it
  std::size_t shortest = 1;     // matched pictures a repeat needs, or the whole earlier list when shorter
};

// The repeat, by places in the two lists: a run of later pictures that match
// earlier pictures up to the earlier list's end, one for one, and match them
// clearly better than their neighbours, so that the run's place is certain
// (black or still pictures match any place). The run starts at the later
// list's start, or where the earlier list starts inside the repeat, within
// the slack. None when there is none.
std::optional<Overlap> FindRepeatAtSeam(const Thumbnails& earlier, const Thumbnails& later, const SeamLimits& limits);

}  // namespace splicery
