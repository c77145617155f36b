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

// Every picture's time, as written, reads back as that picture, at every
// rate; and the times are the pictures' own, rounded to the millisecond.
TEST(MillisecondTime, WrittenTimesReadBackAsTheirPictures) {
  for (int code = 1; code <= 8; ++code) {
    const PictureRate rate = *PictureRateOfCode(code);
    for (std::int64_t picture = 0; picture < 200000; picture += 7) {
      const std::string text = MillisecondTimeText(picture, rate);
      const std::int64_t milliseconds = std::stoll(text.substr(0, text.find(':'))) * 3600000 +
                                        std::stoll(text.substr(text.find(':') + 1, 2)) * 60000 +
                                        std::stoll(text.substr(text.find(':') + 4, 2)) * 1000 +
                                        std::stoll(text.substr(text.find('.') + 1));
      ASSERT_EQ(PictureAtMilliseconds(milliseconds, rate), picture) << text << " at rate code " << code;
    }
  }
  EXPECT_EQ(MillisecondTimeText(120, {30000, 1001}), "0:00:04.004");
  EXPECT_EQ(MillisecondTimeText(30000, {30000, 1001}), "0:16:41.000");
  EXPECT_EQ(MillisecondTimeText(90000, {25, 1}), "1:00:00.000");
  EXPECT_EQ(MillisecondTimeText(1, {30000, 1001}), "0:00:00.033");
  EXPECT_EQ(MillisecondTimeText(2, {30000, 1001}), "0:00:00.067");
  EXPECT_EQ(PictureAtMilliseconds(20, {30000, 1001}), 0);
}

}  // namespace
}  // namespace splicery
