#include "mpeg/start_code_scanner.h"

#include <gtest/gtest.h>

#include <vector>

namespace splicery {
namespace {

std::vector<std::size_t> PrefixesByteByByte(const std::vector<std::uint8_t>& bytes, std::size_t stop) {
  std::vector<std::size_t> found;
  for (std::size_t at = 0; at < stop && at + 2 < bytes.size(); ++at) {
    if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) found.push_back(at);
  }
  return found;
}

// Prefixes at every place around the sixteen- and sixty-four-byte blocks,
// near the ends, overlapping (00 00 00 01) and after two zero bytes that
// begin none (00 00 02), with every stop: the fast search finds what a
// byte-by-byte one does.
TEST(StartCodeScanner, FindsWhatAByteByByteSearchFinds) {
  for (std::size_t size = 0; size <= 140; ++size) {
    for (std::size_t place = 0; place + 3 <= size; ++place) {
      std::vector<std::uint8_t> bytes(size, 0xAA);
      bytes[place] = 0x00;
      bytes[place + 1] = 0x00;
      bytes[place + 2] = 0x01;
      if (place >= 1) bytes[place - 1] = 0x00;  // 00 00 00 01: one prefix, not two
      if (place + 20 <= size) bytes[place + 17] = bytes[place + 18] = 0x00, bytes[place + 19] = 0x01;
      if (place >= 6) bytes[place - 6] = bytes[place - 5] = 0x00, bytes[place - 4] = 0x02;
      for (std::size_t stop = 0; stop <= size + 1; ++stop) {
        std::vector<std::size_t> found;
        ForEachStartCodePrefix(bytes, 0, stop, [&](std::size_t at) { found.push_back(at); });
        ASSERT_EQ(found, PrefixesByteByByte(bytes, stop))
            << "size " << size << ", place " << place << ", stop " << stop;
      }
    }
  }
}

TEST(StartCodeScanner, StartCodeNeedsItsCodeByte) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01};
  EXPECT_EQ(FindStartCode(bytes, 0, [](std::uint8_t code) { return code == 0xB3; }), 0u);
  EXPECT_FALSE(FindStartCode(bytes, 1, [](std::uint8_t) { return true; })) << "the last prefix lacks its code byte";
  EXPECT_TRUE(IsStartCodeAt(bytes, 0));
  EXPECT_FALSE(IsStartCodeAt(bytes, 4));
}

struct Found {
  std::int64_t logical;
  std::int64_t pack_logical;
  std::size_t present;
  std::uint8_t code;
};

// A start code split between two payloads at every point, and payloads
// shorter than the look-ahead: each start code is found once, with its
// bytes whole and the origin of its first byte.
TEST(StartCodeScanner, FindsStartCodesAcrossPayloadsOnce) {
  const std::vector<std::uint8_t> stream = {0xAA, 0xAA, 0xAA, 0x00, 0x00, 0x01, 0xB8, 1, 2, 3, 4,
                                            0xAA, 0x00, 0x00, 0x01, 0x00, 5,    6,    7, 8, 9};
  constexpr std::size_t kLookahead = 8;
  for (std::size_t first = 0; first <= stream.size(); ++first) {
    for (std::size_t second = first; second <= stream.size(); ++second) {
      StartCodeScanner scanner(kLookahead);
      std::vector<Found> found;
      const auto record = [&](std::span<const std::uint8_t> bytes, const StartCodeOrigin& origin) {
        found.push_back(
            {origin.logical, origin.pack_logical, bytes.size(), bytes.size() > 3 ? bytes[3] : std::uint8_t{0}});
      };
      const std::size_t cuts[] = {0, first, second, stream.size()};
      for (std::size_t piece = 0; piece + 1 < std::size(cuts); ++piece) {
        if (cuts[piece] == cuts[piece + 1]) continue;
        const VideoPayload payload{stream.data() + cuts[piece], cuts[piece + 1] - cuts[piece],
                                   static_cast<std::int64_t>(cuts[piece]), static_cast<std::int64_t>(piece) * 1000};
        scanner.Append(payload, record);
      }
      scanner.Finish(record);
      SCOPED_TRACE(testing::Message() << "payloads end at " << first << " and " << second);
      ASSERT_EQ(found.size(), 2u);
      EXPECT_EQ(found[0].logical, 3);
      EXPECT_EQ(found[0].code, 0xB8);
      EXPECT_GE(found[0].present, kLookahead);
      EXPECT_EQ(found[1].logical, 12);
      EXPECT_EQ(found[1].code, 0x00);
      EXPECT_GE(found[1].present, kLookahead);
      // The pack is the one of the payload that holds the prefix's first byte.
      const auto piece_of = [&](std::size_t at) { return ((at >= cuts[1]) + (at >= cuts[2])) * std::int64_t{1000}; };
      EXPECT_EQ(found[0].pack_logical, piece_of(3));
      EXPECT_EQ(found[1].pack_logical, piece_of(12));
    }
  }
}

}  // namespace
}  // namespace splicery
