// Which pictures a frame-exact cut encodes again and which it copies, worked
// out from the picture index alone: the copy runs from the first I picture
// at or after the start to the last anchor at or before the end; the
// pictures before and after it are encoded again.
#pragma once

#include <cstdint>
#include <optional>

#include "index/picture_index.h"

namespace splicery {

// Pictures first to last, by display number.
struct PictureRun {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct FrameExactPlan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::optional<PictureRun> head;  // encoded again before the copy, or the whole cut when nothing is copied
  std::optional<PictureRun> copy;  // from an I picture to an anchor (I or P picture)
  std::optional<PictureRun> tail;  // encoded again after the copy: B pictures shown before an anchor after the end
};

// `start` and `end` lie within the index, start first. The copy starts no
// sooner than `copy_from` and ends no later than `copy_to`, when given:
// where a run is too short to fit the video buffer, it takes in more.
FrameExactPlan PlanFrameExact(const PictureIndex& index, std::uint32_t start, std::uint32_t end,
                              std::optional<std::uint32_t> copy_from = std::nullopt,
                              std::optional<std::uint32_t> copy_to = std::nullopt);

}  // namespace splicery
