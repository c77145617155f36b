#include "faithful/cut_positions.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

TEST(CutEstimate, AlignsTheExtendedEstimateDownToFourAndNotBeforeTheFirstPack) {
  const struct {
    int start_frame;
    std::int32_t estimate;
  } cases[] = {
      {1, 68},   // 0, raised to the first pack
      {2, 996},  // just below 1000 in extended precision: 999, then aligned
      {501, 500000},
      {502, 501000},
  };
  SourceFacts facts;
  facts.SourceSize = 1000000;
  facts.TotalFrames = 1000;
  facts.FirstPackPos = 68;
  for (const auto& c : cases) EXPECT_EQ(CutEstimate(facts, c.start_frame), c.estimate) << c.start_frame;
}

TEST(EndPosition, EstimatesInExtendedPrecisionAndCountsTheLastFramesToTheEnd) {
  const struct {
    int is_dat;
    int end_frame;
    std::int32_t end;
  } cases[] = {
      {0, 0, 999},                                                      // the extended product falls just below 1000
      {0, 996, 997000},   {0, 997, 998000},                             // TotalFrames - 3 is still estimated
      {0, 998, 1000000},                                                // TotalFrames - 2 runs to the end
      {0, 5000, 1000000}, {0, -1, 0},       {1, 996, 44 + 423 * 2352},  // moved back to a sector start
  };
  SourceFacts facts;
  facts.SourceSize = 1000000;
  facts.TotalFrames = 1000;
  for (const auto& c : cases) {
    facts.IsDat = c.is_dat;
    facts.DatDataStart = 44;
    EXPECT_EQ(EndPosition(facts, LayoutOf(facts), c.end_frame), c.end) << c.end_frame;
  }
}

// A start frame of -2147483648: the frame before it was taken as -2147483649
// instead of wrapping to 2147483647 as 32-bit frame numbers do, so the
// estimate fell before the first pack and the cut began at the wrong place.
TEST(Regression, TheFrameBeforeTheSmallestStartFrameWraps) {
  SourceFacts facts;
  facts.SourceSize = 1000003;
  facts.TotalFrames = 1000;
  facts.FirstPackPos = 68;
  // (2147483647 / 1000) * 1000003 keeps its low 32 bits, 6441450, aligned down to 4.
  EXPECT_EQ(CutEstimate(facts, -2147483648), 6441448);
  EXPECT_EQ(CutEstimate(facts, -2147483647), 68) << "the frame before -2147483647 does not wrap";

  facts.TotalFrames = -2147483647;  // a tiny mux rate wraps the count itself
  EXPECT_EQ(EndPosition(facts, PlainLayout(), 5), 0) << "the count less 3 wraps to 2147483646";
}

}  // namespace
}  // namespace splicery
