// Which pictures a frame-exact cut copies and which it encodes again, from
// picture types in display order.
#include "frame_exact/frame_exact_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace splicery {
namespace {

PictureIndex IndexOfTypes(const std::string& letters) {
  PictureIndex index;
  std::int64_t offset = 1000;
  for (const char letter : letters) {
    const PictureCodingType type = letter == 'I'   ? PictureCodingType::Intra
                                   : letter == 'P' ? PictureCodingType::Predicted
                                                   : PictureCodingType::Bidirectional;
    index.pictures.emplace_back(offset, offset, type);
    offset += 100;
  }
  return index;
}

// Both ends belong to the run, so a single picture reads "4-4"; an absent run reads "none".
std::string Text(const std::optional<PictureRun>& run) {
  return run ? std::to_string(run->first) + "-" + std::to_string(run->last) : "none";
}

struct PlanCase {
  const char* name;
  const char* types;
  std::uint32_t start;
  std::uint32_t end;
  const char* head;
  const char* copy;
  const char* tail;
};

class FrameExactPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FrameExactPlanTest, CopiesFromAnIntraToAnAnchorAndEncodesTheRest) {
  const PlanCase& c = GetParam();
  const FrameExactPlan plan = PlanFrameExact(IndexOfTypes(c.types), c.start, c.end);
  EXPECT_EQ(Text(plan.head), c.head);
  EXPECT_EQ(Text(plan.copy), c.copy);
  EXPECT_EQ(Text(plan.tail), c.tail);
}

// Display order; in open groups the B pictures before an I picture belong to its group.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameExactPlanTest,
    ::testing::Values(PlanCase{"BothEnds", "IBBPBBPBBIBBPBBPBBIBBP", 4, 14, "4-8", "9-12", "13-14"},
                      PlanCase{"StartOnIntra", "IBBPBBPBBIBBPBBPBB", 9, 15, "none", "9-15", "none"},
                      PlanCase{"EndOnAnchor", "IPPPPPIPPPPPIPPPPP", 2, 12, "2-5", "6-12", "none"},
                      PlanCase{"NoIntraInside", "IBBPBBPBBIBBPBB", 1, 5, "1-5", "none", "none"},
                      PlanCase{"OnePictureB", "IBBPBBP", 4, 4, "4-4", "none", "none"},
                      PlanCase{"OneIntra", "IBBPBBPBBIBBP", 9, 9, "none", "9-9", "none"},
                      PlanCase{"EndsOnBAfterIntra", "IBBPBBPBBIBBP", 9, 11, "none", "9-9", "10-11"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splicery
