#include "faithful/copy_progress.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

struct ProgressCase {
  const char* name;
  std::int64_t start;
  std::int64_t end;
  std::int64_t step;  // as the copy moves: a DAT sector, a plain block, or every byte
};

class CopyProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// The value at every block is the arithmetic's at that block, found once per
// change or not.
TEST_P(CopyProgressTest, GivesTheArithmeticsPercentAtEveryBlock) {
  const ProgressCase& c = GetParam();
  CopyProgress progress(c.start, c.end);
  for (std::int64_t position = c.start; position < c.end; position += c.step) {
    ASSERT_EQ(progress.At(position), CopyProgress::PercentAt(position, c.start, c.end)) << "at " << position;
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyProgressTest,
                         ::testing::Values(ProgressCase{"EveryByteOfAShortRange", 0, 997, 1},
                                           ProgressCase{"FewerBytesThanPercents", 44, 81, 1},
                                           ProgressCase{"DatSectorsOf300MB", 44, 300084668, 2352},
                                           ProgressCase{"PlainBlocksFromTheMiddle", 100042364, 200056460, 2048},
                                           ProgressCase{"UpToTheLargestPosition", 0, 2147483647, 2324 * 1024 + 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyProgressTest, AnswersPositionsAskedOutOfOrder) {
  CopyProgress progress(0, 1000);
  for (const std::int64_t position : {500, 10, 999, 0, 505, 504, 990}) {
    EXPECT_EQ(progress.At(position), CopyProgress::PercentAt(position, 0, 1000)) << "at " << position;
  }
}

}  // namespace
}  // namespace splicery
