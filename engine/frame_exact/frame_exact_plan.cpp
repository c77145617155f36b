#include "frame_exact/frame_exact_plan.h"

namespace splicery {

FrameExactPlan PlanFrameExact(const PictureIndex& index, std::uint32_t start, std::uint32_t end) {
  FrameExactPlan plan{start, end, std::nullopt, std::nullopt, std::nullopt};
  std::optional<std::uint32_t> intra;
  for (std::uint32_t n = start; n <= end && !intra; ++n) {
    if (index.pictures[n].Type() == PictureCodingType::Intra) intra = n;
  }
  if (!intra) {
    plan.head = PictureRun{start, end};
    return plan;
  }
  std::uint32_t anchor = *intra;
  for (std::uint32_t n = *intra; n <= end; ++n) {
    if (index.pictures[n].Type() != PictureCodingType::Bidirectional) anchor = n;
  }
  if (start < *intra) plan.head = PictureRun{start, *intra - 1};
  plan.copy = PictureRun{*intra, anchor};
  if (anchor < end) plan.tail = PictureRun{anchor + 1, end};
  return plan;
}

}  // namespace splicery
