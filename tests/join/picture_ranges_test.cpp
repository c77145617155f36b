// The command line's ranges: N-M refused unless exactly two numbers in order,
// kept ranges in the order given, and removed ranges turned into what is left.
#include "join/picture_ranges.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

// A case without a range is a text that must be refused.
struct RangeTextCase {
  const char* text;
  std::optional<PictureRange> range;
};

class ParsePictureRangeTest : public ::testing::TestWithParam<RangeTextCase> {};

TEST_P(ParsePictureRangeTest, ReadsOnlyTwoNumbersInOrder) {
  // The presence check comes before the values are compared: it stops the test when only one side
  // holds a range, so past the early return both can be dereferenced.
  const std::optional<PictureRange> range = ParsePictureRange(GetParam().text);
  ASSERT_EQ(range.has_value(), GetParam().range.has_value()) << GetParam().text;
  if (!range) return;
  EXPECT_EQ(range->first, GetParam().range->first);
  EXPECT_EQ(range->last, GetParam().range->last);
}

// Both ends belong to a range, so 7-7 is one picture and 5-4 is refused. 4294967295 is the largest
// 32-bit number; one more is refused rather than wrapped to 0. Digits are read as decimal even
// after a leading zero: 010 is 10, not octal 8. Signs, spaces and anything after the second number
// are refused too.
INSTANTIATE_TEST_SUITE_P(PictureRanges, ParsePictureRangeTest,
                         ::testing::Values(RangeTextCase{"120-4810", PictureRange{120, 4810}},
                                           RangeTextCase{"0-0", PictureRange{0, 0}},
                                           RangeTextCase{"7-7", PictureRange{7, 7}},
                                           RangeTextCase{"0-4294967295", PictureRange{0, 4294967295u}},
                                           RangeTextCase{"010-20", PictureRange{10, 20}},
                                           RangeTextCase{"5-4", std::nullopt},
                                           RangeTextCase{"0-4294967296", std::nullopt}, RangeTextCase{"", std::nullopt},
                                           RangeTextCase{"-", std::nullopt}, RangeTextCase{"5", std::nullopt},
                                           RangeTextCase{"5-", std::nullopt}, RangeTextCase{"-5", std::nullopt},
                                           RangeTextCase{"1--5", std::nullopt}, RangeTextCase{"+1-5", std::nullopt},
                                           RangeTextCase{"1-+5", std::nullopt}, RangeTextCase{" 1-5", std::nullopt},
                                           RangeTextCase{"1 - 5", std::nullopt}, RangeTextCase{"1-5 ", std::nullopt},
                                           RangeTextCase{"1-5-9", std::nullopt}, RangeTextCase{"1-5x", std::nullopt},
                                           RangeTextCase{"0x1-5", std::nullopt}, RangeTextCase{"1.5-6", std::nullopt}));

const SourceChoice kSource{"/v/a.mpg", {}};

// A picture segment of kSource; no last: to the end.
Segment Pictures(std::int64_t first, std::optional<std::int64_t> last) {
  // The last mark starts empty and is set just when one is given, so an open end stays distinct
  // from every picture number, 0 included.
  Segment segment{kSource, {PictureMark::Unit::Picture, first}, std::nullopt};
  if (last) segment.last = PictureMark{PictureMark::Unit::Picture, *last};
  return segment;
}

TEST(PictureRanges, KeepsEachRangeInTheOrderGiven) {
  // A source with a track number, so that a segment which lost the track would not compare equal.
  const SourceChoice track{"/v/disc.cue", 2};
  // The ranges are neither sorted nor merged: 50-550 overlaps both of the others and still becomes
  // a segment of its own.
  const EditList list = KeepRanges(track, {{500, 600}, {0, 99}, {50, 550}});
  // The loop below indexes three segments, so a wrong count has to end the test here.
  ASSERT_EQ(list.segments.size(), 3u);
  const Segment expected[] = {{track, {PictureMark::Unit::Picture, 500}, PictureMark{PictureMark::Unit::Picture, 600}},
                              {track, {PictureMark::Unit::Picture, 0}, PictureMark{PictureMark::Unit::Picture, 99}},
                              {track, {PictureMark::Unit::Picture, 50}, PictureMark{PictureMark::Unit::Picture, 550}}};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list.segments[i], expected[i]) << i;
}

// The removed ranges may come in any order and overlap; the kept segments are listed in picture
// order. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct RemoveCase {
  const char* name;
  std::vector<PictureRange> removed;
  std::vector<Segment> kept;
};

class RemoveRangesTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveRangesTest, KeepsWhatLiesBetweenTheRemovedRanges) {
  // Whole lists are compared, so an extra, missing or misplaced segment fails as well as a wrong
  // end.
  EXPECT_EQ(RemoveRanges(kSource, GetParam().removed).segments, GetParam().kept);
}

// Removed ends are inclusive: taking out 10-20 keeps 0-9 and 21 onward. Ranges that overlap or
// touch act as one: 10-20, 15-35 and 30-40 take out 10-40, while 10-19 and 21-29 leave picture 20
// as a segment of its own. A removal from picture 0 leaves no segment before it, and one up to
// 4294967295 leaves no open segment after it, so removing both ends and all between gives an empty
// list.
INSTANTIATE_TEST_SUITE_P(
    PictureRanges, RemoveRangesTest,
    ::testing::Values(
        RemoveCase{"NothingRemoved", {}, {Pictures(0, {})}},
        RemoveCase{"OneInTheMiddle", {{10, 20}}, {Pictures(0, 9), Pictures(21, {})}},
        RemoveCase{"FromPictureZero", {{0, 5}}, {Pictures(6, {})}},
        RemoveCase{"OnlyPictureZero", {{0, 0}}, {Pictures(1, {})}},
        RemoveCase{"OutOfOrderAndOverlapping", {{30, 40}, {10, 20}, {15, 35}}, {Pictures(0, 9), Pictures(41, {})}},
        RemoveCase{"Touching", {{10, 19}, {20, 29}}, {Pictures(0, 9), Pictures(30, {})}},
        RemoveCase{"OnePictureBetween", {{21, 29}, {10, 19}}, {Pictures(0, 9), Pictures(20, 20), Pictures(30, {})}},
        RemoveCase{"Contained", {{10, 50}, {20, 30}}, {Pictures(0, 9), Pictures(51, {})}},
        RemoveCase{"SameRangeTwice", {{10, 20}, {10, 20}}, {Pictures(0, 9), Pictures(21, {})}},
        RemoveCase{"ToTheLastNumber", {{5, 4294967295u}}, {Pictures(0, 4)}},
        RemoveCase{"Everything", {{0, 4294967295u}}, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace splicery
