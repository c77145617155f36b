// The last whole picture before a cut's end, on a hand-made index of a plain
// source of 10000 bytes and 100 frames: frame n's cut ends at (n + 1) * 100.
#include "cut_pictures.h"

#include <gtest/gtest.h>

#include <optional>

namespace splicery {
namespace {

// In display order 0..4; in the file I0, P3, B1, B2, I4.
PictureIndex OpenGroupIndex() {
  PictureIndex index;
  index.pictures = {{150, 0, PictureCodingType::Intra},
                    {750, 600, PictureCodingType::Bidirectional},
                    {1050, 1000, PictureCodingType::Bidirectional},
                    {450, 400, PictureCodingType::Predicted},
                    {1350, 1300, PictureCodingType::Intra}};
  return index;
}

SourceFacts PlainFacts() {
  SourceFacts facts;
  facts.TotalFrames = 100;
  facts.SourceSize = 10000;
  return facts;
}

struct LastPictureCase {
  const char* name;
  std::int32_t end_frame;
  std::optional<std::uint32_t> last;
};

class LastPictureOfCutTest : public ::testing::TestWithParam<LastPictureCase> {};

TEST_P(LastPictureOfCutTest, IsTheLastInDisplayOrderThatEndsBeforeTheCut) {
  EXPECT_EQ(LastPictureOfCut(PlainFacts(), OpenGroupIndex(), GetParam().end_frame), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(EndFrames, LastPictureOfCutTest,
                         ::testing::Values(
                             // Ends at 100: no picture has started.
                             LastPictureCase{"BeforeAnyPicture", 0, std::nullopt},
                             // Ends at 500: I0 whole, P3 started but cut.
                             LastPictureCase{"OnlyTheFirstIsWhole", 4, 0u},
                             // Ends at 800: B1 cut, so P3 (display 3) is the last whole one.
                             LastPictureCase{"ReferenceShownAfterTheBPictures", 7, 3u},
                             // Ends at 1100: B2 cut; I0, P3 and B1 whole.
                             LastPictureCase{"CutInsideTheLastStarted", 10, 3u},
                             // The last frames copy to the end of the source: every picture is whole.
                             LastPictureCase{"ToTheEndOfTheSource", 99, 4u}),
                         [](const ::testing::TestParamInfo<LastPictureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LastPictureOfCut, EmptyIndexHasNone) {
  EXPECT_EQ(LastPictureOfCut(PlainFacts(), PictureIndex{}, 50), std::nullopt);
}

}  // namespace
}  // namespace splicery
