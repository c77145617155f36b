// The video buffer a run of re-encoded pictures is fitted to: delays that
// follow from each other, stuffing where the buffer would overflow or the
// next picture's delay asks for it (as early as it may go), and none where
// a picture would come late.
#include "frame_exact/buffer_fit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace splicery {
namespace {

// A Video CD's video: 1150 kbit/s, a 40 KiB buffer, 29.97 pictures a second.
const VideoBuffer kVideoCd{1150000, 3003, 327680};

// What the run leaves behind: the delay after each picture, its stuffing counted.
std::vector<double> DelaysAfter(const std::vector<std::size_t>& sizes, const BufferFit& fit) {
  std::vector<double> after;
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    after.push_back(fit.delays[j] + kVideoCd.picture_ticks -
                    kVideoCd.Ticks(8.0 * static_cast<double>(sizes[j] + fit.stuffing[j])));
  }
  return after;
}

TEST(BufferFit, DelaysFollowFromEachOtherAndStayInTheBuffer) {
  // A large I picture, then small P pictures that would let the buffer fill past its size.
  const std::vector<std::size_t> sizes = {20000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
  const std::optional<BufferFit> fit = FitBuffer(sizes, 20000, std::nullopt, kVideoCd);
  ASSERT_TRUE(fit);
  const std::vector<double> after = DelaysAfter(sizes, *fit);
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    EXPECT_LE(fit->delays[j], kVideoCd.MaxDelay()) << j;
    EXPECT_GE(fit->delays[j], kVideoCd.Ticks(8.0 * static_cast<double>(sizes[j]))) << j;
    if (j + 1 < sizes.size()) {
      EXPECT_NEAR(after[j], fit->delays[j + 1], 1e-6) << j;
    }
  }
  EXPECT_GT(fit->stuffing.back(), 0u) << "the buffer would have overflowed";
  EXPECT_NEAR(fit->next_delay, after.back(), 1e-6);
}

// The stuffing that leaves the next picture its delay goes where it is
// decoded soonest, as far as the pictures after it still come whole in time.
struct Closing {
  const char* name;
  double next_delay;
  std::vector<bool> stuffed;  // which pictures take stuffing
};

class BufferFitCloses : public ::testing::TestWithParam<Closing> {};

TEST_P(BufferFitCloses, TheNextPictureGetsItsDelayFromTheEarliestStuffing) {
  const std::vector<std::size_t> sizes = {15000, 3000, 3000};
  const std::optional<BufferFit> fit = FitBuffer(sizes, 22000, GetParam().next_delay, kVideoCd);
  ASSERT_TRUE(fit);
  const std::vector<double> after = DelaysAfter(sizes, *fit);
  EXPECT_NEAR(fit->next_delay, GetParam().next_delay, 1.0);
  EXPECT_NEAR(after.back(), GetParam().next_delay, 1.0);
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    EXPECT_EQ(fit->stuffing[j] > 0, GetParam().stuffed[j]) << j;
    // Each picture has come whole a picture's time before the next is decoded.
    EXPECT_GE(after[j], kVideoCd.picture_ticks - 1.0) << j;
    if (j + 1 < sizes.size()) {
      EXPECT_NEAR(after[j], fit->delays[j + 1], 1e-6) << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferFitCloses,
                         ::testing::Values(
                             // The I picture takes it all.
                             Closing{"FirstPictureTakesIt", 9000.0, {true, false, false}},
                             // Too much for the I picture alone: the P pictures would come late.
                             Closing{"SpillsIntoLaterPictures", 3500.0, {true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  std::vector<std::size_t> sizes;
  double first_delay;
  std::optional<double> next_delay;
};

class BufferFitRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(BufferFitRefuses, ARunThatCannotFit) {
  const Refused& c = GetParam();
  EXPECT_FALSE(FitBuffer(c.sizes, c.first_delay, c.next_delay, kVideoCd));
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferFitRefuses,
                         ::testing::Values(
                             // 30000 bytes take 18782 ticks to come at 1150 kbit/s.
                             Refused{"FirstPictureLate", {30000, 1000}, 10000, std::nullopt},
                             Refused{"LaterPictureLate", {10000, 30000, 1000}, 12000, std::nullopt},
                             // Too many bits for the next picture to find the buffer as full as it needs.
                             Refused{"NextPictureStarved", {15000, 10000, 10000}, 20000, 20000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VbvDelayField, RoundsToWholeTicksWithinItsBits) {
  EXPECT_EQ(VbvDelayField(12516.4), 12516);
  EXPECT_EQ(VbvDelayField(-3), 0);
  EXPECT_EQ(VbvDelayField(70000), 0xFFFE);
}

}  // namespace
}  // namespace splicery
