// Which pictures an exact cut takes, from hand-made picture indexes.
#include "exact/exact_cut_plan.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

using T = PictureCodingType;

// Two GOPs with B pictures, in coded order I0 P3 B1 B2 P6 B4 B5 | GOP (open) I9 B7 B8 P12 B10 B11.
// Offsets: a GOP header at 1000 and 2000 (packs at 900 and 1900); picture k in coded order at 1010 + 100 * k,
// the second GOP's at 2010 + 100 * k; pack of each picture 50 bytes before it.
PictureIndex TwoGops(bool second_closed) {
  PictureIndex index;
  const auto add = [&](std::int64_t offset, T type) { index.pictures.emplace_back(offset, offset - 50, type); };
  // Display order: 0..6 then 7..12.
  add(1010, T::Intra);
  add(1210, T::Bidirectional);
  add(1310, T::Bidirectional);
  add(1110, T::Predicted);
  add(1510, T::Bidirectional);
  add(1610, T::Bidirectional);
  add(1410, T::Predicted);
  add(2110, T::Bidirectional);
  add(2210, T::Bidirectional);
  add(2010, T::Intra);
  add(2410, T::Bidirectional);
  add(2510, T::Bidirectional);
  add(2310, T::Predicted);
  index.gops.push_back({1000, 900, 0, 7, 0, true, false});
  index.gops.push_back({2000, 1900, 7, 6, 0, second_closed, false});
  index.sequence_headers.push_back({980, 900, 1000, 352, 240, 4});
  index.video_stream_code = 0xE0;
  return index;
}

struct PlanCase {
  const char* name;
  std::uint32_t start;
  std::uint32_t last;
  bool second_closed;
  std::uint32_t first_picture;
  std::int64_t video_start;
  bool broken_link;
  std::optional<std::int64_t> video_end;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, StartsAtTheIPictureAndEndsAfterWhatTheLastNeeds) {
  const PlanCase& c = GetParam();
  const auto planned = PlanExactCut(TwoGops(c.second_closed), c.start, c.last);
  ASSERT_TRUE(std::holds_alternative<ExactCutPlan>(planned));
  const ExactCutPlan& plan = std::get<ExactCutPlan>(planned);
  EXPECT_EQ(plan.first_picture, c.first_picture);
  EXPECT_EQ(plan.video_start, c.video_start);
  EXPECT_TRUE(plan.starts_with_gop_header);
  EXPECT_EQ(plan.needs_broken_link, c.broken_link);
  EXPECT_EQ(plan.video_end, c.video_end);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanTest,
                         ::testing::Values(
                             // Last picture a P: the cut ends after the B pictures shown before it (B2 at 1310).
                             PlanCase{"EndsAtAnAnchor", 0, 3, false, 0, 1000, false, 1410},
                             // Last picture B4: P6 comes before it in coded order and goes along, and
                             // B5, shown between them, after it: the cut ends at the next GOP header.
                             PlanCase{"EndsAtABPicture", 2, 4, false, 0, 1000, false, 2000},
                             // Last picture B5: P6 goes along, and nothing after it.
                             PlanCase{"EndsAtTheSecondBPicture", 2, 5, false, 0, 1000, false, 2000},
                             // Last picture B7, shown before I9 of the next group: I9 and B8 go along.
                             PlanCase{"EndsAtAFirstLeadingBPicture", 2, 7, false, 0, 1000, false, 2310},
                             // Start 8 is a B shown before I9 in the second GOP: the first GOP's I holds it.
                             PlanCase{"LeadingBStartsInTheGroupBefore", 8, 9, false, 0, 1000, false, 2310},
                             PlanCase{"OpenGroupGetsBrokenLink", 10, 12, false, 9, 2000, true, std::nullopt},
                             // B10 needs P12, and B11 is shown between them: the cut keeps to the end.
                             PlanCase{"ClosedGroupNeedsNone", 9, 10, true, 9, 2000, false, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// One GOP whose header is at 1000 (pack at 900), with pictures in coded order at 1010 + 100 * k, each
// 50 bytes after its pack: `coded` lists them as display number and type.
PictureIndex OneGop(const std::vector<std::pair<std::uint32_t, T>>& coded) {
  PictureIndex index;
  index.pictures.resize(coded.size(), PictureEntry(0, 0, T::Intra));
  for (std::size_t k = 0; k < coded.size(); ++k) {
    const std::int64_t offset = 1010 + 100 * static_cast<std::int64_t>(k);
    index.pictures[coded[k].first] = PictureEntry(offset, offset - 50, coded[k].second);
  }
  index.gops.push_back({1000, 900, 0, static_cast<std::uint32_t>(coded.size()), 0, false, false});
  index.sequence_headers.push_back({980, 900, 1000, 352, 240, 4});
  index.video_stream_code = 0xE0;
  return index;
}

struct LaterIntraCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, T>> coded;
  std::uint32_t start;
  std::int64_t video_start;  // the I picture itself, 1010 + 100 * its place in coded order
  bool broken_link;
};

class LaterIntraTest : public ::testing::TestWithParam<LaterIntraCase> {};

TEST_P(LaterIntraTest, GetsAGopHeaderInTheLeadIn) {
  const LaterIntraCase& c = GetParam();
  const auto planned = PlanExactCut(OneGop(c.coded), c.start, c.start + 1);
  ASSERT_TRUE(std::holds_alternative<ExactCutPlan>(planned));
  const ExactCutPlan& plan = std::get<ExactCutPlan>(planned);
  EXPECT_EQ(plan.first_picture, c.start);
  EXPECT_EQ(plan.video_start, c.video_start);
  EXPECT_EQ(plan.first_pack, c.video_start - 50);
  EXPECT_FALSE(plan.starts_with_gop_header);
  EXPECT_TRUE(plan.gop_header_in_lead_in);
  EXPECT_EQ(plan.needs_broken_link, c.broken_link);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaterIntraTest,
                         ::testing::Values(
                             // I6 is coded fourth; B4 and B5 follow it and refer back to P3, which the cut leaves out.
                             LaterIntraCase{"LeadingBPicturesGetBrokenLink",
                                            {{0, T::Intra},
                                             {3, T::Predicted},
                                             {1, T::Bidirectional},
                                             {2, T::Bidirectional},
                                             {6, T::Intra},
                                             {4, T::Bidirectional},
                                             {5, T::Bidirectional},
                                             {9, T::Predicted},
                                             {7, T::Bidirectional},
                                             {8, T::Bidirectional}},
                                            6,
                                            1410,
                                            true},
                             // No B pictures: nothing after I2 refers to what comes before it.
                             LaterIntraCase{"NoBPicturesNeedNoBrokenLink",
                                            {{0, T::Intra}, {1, T::Predicted}, {2, T::Intra}, {3, T::Predicted}},
                                            2,
                                            1210,
                                            false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanExactCut, RefusesWithoutAnIPictureOrSequenceHeader) {
  PictureIndex index = TwoGops(false);
  index.pictures[0] = PictureEntry(1010, 960, T::Predicted);
  EXPECT_TRUE(std::holds_alternative<ExactCutRefusal>(PlanExactCut(index, 5, 6)));
  index = TwoGops(false);
  index.gops[0].sequence_header = kNoSequenceHeader;
  EXPECT_TRUE(std::holds_alternative<ExactCutRefusal>(PlanExactCut(index, 5, 6)));
}

}  // namespace
}  // namespace splicery
