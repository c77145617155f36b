#include "mpeg/frame_time_text.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

struct TimeCase {
  std::int64_t frame;
  int rate_code;
  std::string text;
};

class FrameTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FrameTime, CountsFramesFromTheSecondsFirst) {
  const std::optional<PictureRate> rate = PictureRateOfCode(GetParam().rate_code);
  ASSERT_TRUE(rate);
  EXPECT_EQ(FrameTimeText(GetParam().frame, *rate), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameTime,
                         ::testing::Values(TimeCase{0, 4, "0:00:00.00"}, TimeCase{29, 4, "0:00:00.29"},
                                           TimeCase{30, 4, "0:00:01.00"}, TimeCase{36, 4, "0:00:01.06"},
                                           // At 29.97 an hour's 107892nd frame still falls just before the hour.
                                           TimeCase{107892, 4, "0:59:59.29"}, TimeCase{107893, 4, "1:00:00.00"},
                                           TimeCase{23, 1, "0:00:00.23"}, TimeCase{24, 1, "0:00:01.00"},
                                           TimeCase{25 * 3661 + 3, 3, "1:01:01.03"}, TimeCase{59, 7, "0:00:00.59"},
                                           TimeCase{60, 8, "0:00:01.00"}));

TEST(FrameTime, RateCodesOutsideTheTableHaveNoRate) {
  EXPECT_FALSE(PictureRateOfCode(0));
  EXPECT_FALSE(PictureRateOfCode(9));
  EXPECT_FALSE(PictureRateOfCode(15));
}

}  // namespace
}  // namespace splicery
