/*
 * Checks how a reader and a writer over a fixed run of bytes move, and what they do at its end.
 * Each test drives one cursor through a chain of calls, so an expectation depends on the position
 * left by the calls before it. A call that does not fit whole moves nothing, and having run out
 * does not block later calls that do fit.
 */
#include "bytes/byte_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace splicery {
namespace {

TEST(ByteReader, ReadsInOrderAndCountsWhatIsLeft) {
  const std::array<std::uint8_t, 6> bytes = {0x00, 0x00, 0x01, 0xE0, 0x12, 0x34};
  ByteReader reader(bytes);
  // Peek counts from the current position and does not move it, so the next read still starts at
  // 0.
  EXPECT_EQ(reader.Peek(3), 0xE0);
  EXPECT_EQ(reader.Read(3).size(), 3u);
  EXPECT_EQ(reader.ReadByte(), 0xE0);
  EXPECT_EQ(reader.Remaining(), 2u);
  EXPECT_EQ(reader.ReadBigEndian16(), 0x1234);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_FALSE(reader.RanOut());
  // Seek is absolute and Skip relative: 1 + 1 reaches the 0x01 at index 2.
  ASSERT_TRUE(reader.Seek(1));
  EXPECT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.ReadByte(), 0x01);
}

TEST(ByteReader, PastTheEndReadsNothingAndStays) {
  const std::array<std::uint8_t, 3> bytes = {0xAA, 0xBB, 0xCC};
  ByteReader reader(bytes);
  ASSERT_TRUE(reader.Skip(2));
  EXPECT_EQ(reader.Peek(1), 0) << "a peek past the end sees a zero";
  EXPECT_FALSE(reader.RanOut()) << "a peek does not count as running out";
  EXPECT_TRUE(reader.Read(2).empty());
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_TRUE(reader.RanOut());
  EXPECT_EQ(reader.ReadBigEndian16(), 0);
  EXPECT_EQ(reader.ReadByte(), 0xCC) << "what does fit is still read";
  EXPECT_EQ(reader.ReadByte(), 0);
  EXPECT_FALSE(reader.Skip(1));
  EXPECT_FALSE(reader.Seek(4));
  EXPECT_EQ(reader.Position(), 3u);
  EXPECT_TRUE(ByteReader({}).Read(0).empty());
}

TEST(ByteWriter, WritesInOrderAndRefusesWhatDoesNotFit) {
  // The 0x55 filler shows which bytes were never written.
  std::vector<std::uint8_t> bytes(8, 0x55);
  ByteWriter writer(bytes);
  EXPECT_TRUE(writer.WriteByte(0xBE));
  EXPECT_TRUE(writer.WriteBigEndian16(0x0102));
  EXPECT_TRUE(writer.Fill(2, 0xFF));
  EXPECT_EQ(writer.Remaining(), 3u);
  const std::array<std::uint8_t, 4> four = {1, 2, 3, 4};
  // 1 + 2 + 2 bytes are used, leaving 3 of 8.
  EXPECT_FALSE(writer.Write(four)) << "four bytes do not fit three";
  EXPECT_FALSE(writer.Fill(4, 0x00));
  EXPECT_TRUE(writer.RanOut());
  EXPECT_EQ(writer.Position(), 5u);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xBE, 0x01, 0x02, 0xFF, 0xFF, 0x55, 0x55, 0x55}))
      << "a refused write leaves the bytes as they were";
  EXPECT_TRUE(writer.Write(std::span(four).first(3)));
  EXPECT_FALSE(writer.WriteByte(0x00));
  EXPECT_FALSE(writer.WriteBigEndian16(0x0000));
  EXPECT_FALSE(writer.Seek(9));
  ASSERT_TRUE(writer.Seek(0));
  EXPECT_TRUE(writer.WriteByte(0xBF));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xBF, 0x01, 0x02, 0xFF, 0xFF, 1, 2, 3}));
}

}  // namespace
}  // namespace splicery
