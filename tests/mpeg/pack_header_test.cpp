// Pack headers of both system layers: their sizes, clock references, and
// what is refused.
#include "mpeg/pack_header.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

// Without an expected header the bytes must be refused.
struct PackHeaderCase {
  const char* name;
  Bytes bytes;
  std::optional<PackHeader> expected;
};

// Works on its own copy. The size must not exceed the bytes given, since resize would then add
// zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(PackHeader, ReadsBothLayersAndRefusesWhatIsDamagedOrCutShort) {
  // Needs the 33rd bit, so a clock kept in 32 bits would come back as 123456789.
  constexpr std::uint64_t kLargeClock = (1ull << 32) + 123456789;
  Bytes no_marker = fixture::PackHeader(3528, 9000);
  // Clears the lowest bit of byte 6, a marker bit that sits between parts of the MPEG-1 clock.
  no_marker[6] &= 0xFE;
  // An MPEG-1 header takes 12 bytes, an MPEG-2 one 14 and its stuffing: 14 + 7 = 21. The short
  // cases end one byte early, at 11 of 12 and at 16 of 14 + 3 = 17.
  const PackHeaderCase cases[] = {
      {"mpeg-1", fixture::PackHeader(3528, 9000), PackHeader{12, false, 9000}},
      {"mpeg-1, a clock past 32 bits", fixture::PackHeader(3528, kLargeClock), PackHeader{12, false, kLargeClock}},
      {"mpeg-2", fixture::Mpeg2PackHeader(9000), PackHeader{14, true, 9000}},
      {"mpeg-2 with stuffing, a clock past 32 bits", fixture::Mpeg2PackHeader(kLargeClock, 7),
       PackHeader{21, true, kLargeClock}},
      {"mpeg-1 marker bit missing", no_marker, std::nullopt},
      {"mpeg-1 cut short", Cut(fixture::PackHeader(), 11), std::nullopt},
      {"mpeg-2 cut short in its stuffing", Cut(fixture::Mpeg2PackHeader(0, 3), 16), std::nullopt},
      {"a packet start code", fixture::VideoPacket(fixture::Filler(10)), std::nullopt},
  };
  for (const PackHeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PackHeader> header = ParsePackHeader(c.bytes);
    ASSERT_EQ(header.has_value(), c.expected.has_value());
    // Refused as expected, so there are no fields to compare.
    if (!header) continue;
    EXPECT_EQ(header->size, c.expected->size);
    EXPECT_EQ(header->mpeg2, c.expected->mpeg2);
    EXPECT_EQ(header->scr, c.expected->scr);
  }
}

// A clock written into either layer's header reads back, past 32 bits and
// wrapping at 33, and leaves the rest of the header (the mux rate, an
// MPEG-2 header's extension and stuffing) as it was.
TEST(PackHeader, ClockReferenceWrittenReadsBackAndLeavesTheRest) {
  // The last is the largest value 33 bits can hold.
  constexpr std::uint64_t kClocks[] = {0, 1, 1200, (1ull << 32) + 7, (1ull << 33) - 1};
  for (const Bytes& original : {fixture::PackHeader(3528, 5), fixture::Mpeg2PackHeader(5, 3, 25200)}) {
    for (const std::uint64_t clock : kClocks) {
      // Each clock is written into a fresh copy, so a bit left over from an earlier clock cannot
      // affect the next.
      Bytes header = original;
      const std::optional<PackHeader> parsed = ParsePackHeader(header);
      ASSERT_TRUE(parsed);
      SetPackClockReference(header, *parsed, clock);
      const std::optional<PackHeader> written = ParsePackHeader(header);
      ASSERT_TRUE(written) << clock;
      EXPECT_EQ(written->scr, clock);
      EXPECT_EQ(written->size, parsed->size);
      EXPECT_EQ(PackMuxRate(header, *written), PackMuxRate(original, *parsed));
      // The bytes from 9 on are compared for MPEG-2 alone, where they hold the end of the clock's
      // extension, the mux rate and the stuffing. For MPEG-1 the size and mux rate above are what
      // is compared.
      EXPECT_TRUE(std::equal(header.begin() + 9, header.end(), original.begin() + 9) || !parsed->mpeg2);
    }
  }
  // The field counts units of 50 bytes a second, so 3528 reads as 176400 bytes a second.
  EXPECT_EQ(PackMuxRate(fixture::PackHeader(3528), *ParsePackHeader(fixture::PackHeader(3528))), 3528 * 50);
  EXPECT_EQ(PackMuxRate(fixture::Mpeg2PackHeader(0, 0, 25200), *ParsePackHeader(fixture::Mpeg2PackHeader(0, 0, 25200))),
            25200 * 50);
}

}  // namespace
}  // namespace splicery
