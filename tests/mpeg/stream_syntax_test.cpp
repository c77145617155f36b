/*
 * Checks the header field readers against bytes written out by hand, whose values can be worked
 * out on paper, and against headers the fixture builds from known values.
 */
#include "mpeg/stream_syntax.h"

#include <gtest/gtest.h>

#include "faithful/find_pattern.h"
#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

TEST(HeaderFields, FollowTheBitLayout) {
  // The rate is 22 bits between two marker bits in the last three bytes: 0x801B91 without its top
  // bit, shifted right by one, is 3528.
  const Bytes pack = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91};
  EXPECT_EQ(MuxRateOf(pack.data()), 3528);
  // All 22 bits set, the largest rate the field can hold.
  EXPECT_EQ(MuxRateOf(fixture::PackHeader(0x3FFFFF).data()), 0x3FFFFF);

  // Width and height are 12 bits each and share the middle byte: 16 00 F0 splits into 0x160 and
  // 0x0F0.
  const Bytes sequence = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x14};
  EXPECT_EQ(WidthOf(sequence.data()), 352);
  EXPECT_EQ(HeightOf(sequence.data()), 240);
  EXPECT_EQ(AspectCodeOf(sequence.data()), 1);
  EXPECT_EQ(RateCodeOf(sequence.data()), 4);

  const Bytes pal = fixture::SequenceHeader(352, 288, 8, 3);
  EXPECT_EQ(WidthOf(pal.data()), 352);
  EXPECT_EQ(HeightOf(pal.data()), 288);
  EXPECT_EQ(AspectCodeOf(pal.data()), 8);
  EXPECT_EQ(RateCodeOf(pal.data()), 3);

  EXPECT_TRUE(IsIntraPicture(fixture::PictureHeader(fixture::PictureType::Intra).data()));
  EXPECT_FALSE(IsIntraPicture(fixture::PictureHeader(fixture::PictureType::Predicted).data()));
  EXPECT_FALSE(IsIntraPicture(fixture::PictureHeader(fixture::PictureType::Bidirectional).data()));
  EXPECT_EQ(LengthFieldOf(fixture::SystemHeader(5000).data()), 5000);
}

}  // namespace
}  // namespace splicery
