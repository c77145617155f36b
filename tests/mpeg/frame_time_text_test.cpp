/*
 * Checks that codes outside the picture rate table give no rate, and that a picture's time,
 * written as text, leads back to the same picture. The round trip takes the text apart by hand and
 * gives the milliseconds to PictureAtMilliseconds, so writer and reader must agree; fixed texts
 * then pin the rounding.
 */
#include "mpeg/frame_time_text.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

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
      // The hours may have any number of digits, so the other fields are found from the first
      // colon and the point: 1:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
      const std::int64_t milliseconds = std::stoll(text.substr(0, text.find(':'))) * 3600000 +
                                        std::stoll(text.substr(text.find(':') + 1, 2)) * 60000 +
                                        std::stoll(text.substr(text.find(':') + 4, 2)) * 1000 +
                                        std::stoll(text.substr(text.find('.') + 1));
      ASSERT_EQ(PictureAtMilliseconds(milliseconds, rate), picture) << text << " at rate code " << code;
    }
  }
  // 120 pictures last 120 * 1001 / 30000 = 4.004 seconds. Below, picture 1 at 33.37 ms rounds down
  // to 33 and picture 2 at 66.73 ms rounds up to 67.
  EXPECT_EQ(MillisecondTimeText(120, {30000, 1001}), "0:00:04.004");
  EXPECT_EQ(MillisecondTimeText(30000, {30000, 1001}), "0:16:41.000");
  EXPECT_EQ(MillisecondTimeText(90000, {25, 1}), "1:00:00.000");
  EXPECT_EQ(MillisecondTimeText(1, {30000, 1001}), "0:00:00.033");
  EXPECT_EQ(MillisecondTimeText(2, {30000, 1001}), "0:00:00.067");
  // 20 ms is nearer to picture 1, at 33.37 ms, than to picture 0, yet it gives 0: the reader does
  // not pick the nearest picture.
  EXPECT_EQ(PictureAtMilliseconds(20, {30000, 1001}), 0);
}

}  // namespace
}  // namespace splicery
