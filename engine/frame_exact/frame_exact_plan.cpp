#include "frame_exact/frame_exact_plan.h"

#include <algorithm>

namespace splicery {

FrameExactPlan PlanFrameExact(const PictureIndex& index, std::uint32_t start, std::uint32_t end,
                              std::optional<std::uint32_t> copy_from, std::optional<std::uint32_t> copy_to) {
  FrameExactPlan plan{start, end, std::nullopt, std::nullopt, std::nullopt};
  const std::uint32_t copy_end = std::min(end, copy_to.value_or(end));
  std::optional<std::uint32_t> intra;
  for (std::uint32_t n = std::max(start, copy_from.value_or(start)); n <= copy_end && !intra; ++n) {
    if (index.pictures[n].Type() == PictureCodingType::Intra) intra = n;
  }
  if (!intra) {
    plan.head = PictureRun{start, end};
    return plan;
  }
  std::uint32_t anchor = *intra;
  for (std::uint32_t n = *intra; n <= copy_end; ++n) {
    if (index.pictures[n].Type() != PictureCodingType::Bidirectional) anchor = n;
  }
  // Pictures 10 to 17 typed B B I B B P B B give head 10-11, copy 12-15 and tail 16-17; a run with
  // no pictures stays unset.
  if (start < *intra) plan.head = PictureRun{start, *intra - 1};
  plan.copy = PictureRun{*intra, anchor};
  if (anchor < end) plan.tail = PictureRun{anchor + 1, end};
  return plan;
}

}  // namespace splicery
