/*
 * Checks the bounds of a byte pattern search, whose second argument counts the offsets to try, not
 * the bytes in the buffer.
 */
#include "faithful/find_pattern.h"

#include <gtest/gtest.h>

#include "mpeg/stream_syntax.h"
#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

TEST(FindPattern, ReturnsTheFirstOffsetBelowTheCandidateCount) {
  const Bytes pack = fixture::PackHeader();
  EXPECT_EQ(FindPattern(pack.data(), 1, kPackStartCode.data(), 4), 0);

  // 0xFF 0xFF | 00 00 01 BA ...: the pattern starts at offset 2.
  const Bytes shifted = fixture::Filler(2) + pack;
  EXPECT_EQ(FindPattern(shifted.data(), 3, kPackStartCode.data(), 4), 2);
  // Two candidates are offsets 0 and 1, so the match at 2 goes unseen; zero or fewer try none.
  EXPECT_EQ(FindPattern(shifted.data(), 2, kPackStartCode.data(), 4), -1) << "offset == candidates is not tried";
  EXPECT_EQ(FindPattern(shifted.data(), 0, kPackStartCode.data(), 4), -1);
  EXPECT_EQ(FindPattern(shifted.data(), -5, kPackStartCode.data(), 4), -1);
}

}  // namespace
}  // namespace splicery
