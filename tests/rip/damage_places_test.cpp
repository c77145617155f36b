/*
 * Checks how byte ranges of a stream map to the pictures they touch, and how such a span is
 * worded. A hand-made index whose storage order differs from its display order feeds the lookups,
 * and its sequence header supplies the rate. The wording is tested apart from the lookups, on
 * spans written out by hand.
 */
#include "rip/damage_places.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

// Pictures in display order I0 B1 B2 P3 B4 B5 P6, sent as I0 P3 B1 B2 P6 B4 B5
// from offset 100 on, 1000 bytes apart.
PictureIndex ReorderedIndex() {
  const int sent[] = {0, 3, 1, 2, 6, 4, 5};
  std::vector<std::int64_t> offset_of(7);
  // Inverts the sent order: place 1 holds picture 3, so offset_of[3] is 1100, while picture 1
  // starts at 2100.
  for (int place = 0; place < 7; ++place) offset_of[sent[place]] = 100 + place * 1000;
  PictureIndex index;
  for (int number = 0; number < 7; ++number) {
    index.pictures.emplace_back(offset_of[number], offset_of[number], PictureCodingType::Predicted);
  }
  SequenceHeaderEntry header;
  header.rate_code = 4;  // 29.97
  index.sequence_headers.push_back(header);
  return index;
}

TEST(PicturePlacesTest, NamesThePicturesWhoseDataARangeTouches) {
  const PicturePlaces places(ReorderedIndex());
  struct Case {
    const char* name;
    std::int64_t first;
    std::int64_t end;
    std::optional<PictureSpan> expected;
  };
  // The end is exclusive: 0 to 100 misses the picture at 100. Bytes 1500 to 4500 touch pictures 3,
  // 1, 2 and 6, so the span runs from the lowest number to the highest, 1 to 6.
  const std::vector<Case> cases = {
      {"before the first picture", 0, 100, std::nullopt},
      {"the first picture's first byte", 0, 101, PictureSpan{0, 0}},
      {"inside one picture", 1200, 1300, PictureSpan{3, 3}},
      {"across a start: both pictures", 1900, 2200, PictureSpan{1, 3}},
      {"from a picture's start: the one before runs up to it", 2100, 2200, PictureSpan{1, 3}},
      {"sent order, shown as 3, 1, 2, 6", 1500, 4500, PictureSpan{1, 6}},
      {"past the last picture start", 6500, 9000, PictureSpan{5, 5}},
      {"an empty range", 2500, 2500, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PictureSpan> span = places.Touching(c.first, c.end);
    ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.name;
    if (!span) continue;
    EXPECT_EQ(span->first, c.expected->first) << c.name;
    EXPECT_EQ(span->last, c.expected->last) << c.name;
  }
}

TEST(PicturePlacesTest, WritesPicturesAndTheTimeTheyAreShown) {
  const PictureRate ntsc{30000, 1001};
  // The end time is when the last picture's display ends: 2310 * 1001 / 30000 = 77.077 seconds.
  EXPECT_EQ(PictureSpanText(PictureSpan{2300, 2309}, ntsc), "pictures 2300-2309, 0:01:16.743-0:01:17.077");
  EXPECT_EQ(PictureSpanText(PictureSpan{0, 0}, PictureRate{25, 1}), "picture 0, 0:00:00.000-0:00:00.040");
  EXPECT_EQ(PictureSpanText(PictureSpan{7, 9}, std::nullopt), "pictures 7-9");
  EXPECT_EQ(PictureSpanText(std::nullopt, ntsc), "before the first picture");
  const PicturePlaces places(ReorderedIndex());
  ASSERT_TRUE(places.Rate());
  EXPECT_EQ(places.Rate()->denominator, 1001);
  EXPECT_FALSE(PicturePlaces(PictureIndex{}).Rate());
}

}  // namespace
}  // namespace splicery
