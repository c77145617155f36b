// Pack headers of both system layers: their sizes, clock references, and
// what is refused.
#include "mpeg/pack_header.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

struct PackHeaderCase {
  const char* name;
  Bytes bytes;
  std::optional<PackHeader> expected;
};

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(PackHeader, ReadsBothLayersAndRefusesWhatIsDamagedOrCutShort) {
  constexpr std::uint64_t kLargeClock = (1ull << 32) + 123456789;
  Bytes no_marker = fixture::PackHeader(3528, 9000);
  no_marker[6] &= 0xFE;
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
    if (!header) continue;
    EXPECT_EQ(header->size, c.expected->size);
    EXPECT_EQ(header->mpeg2, c.expected->mpeg2);
    EXPECT_EQ(header->scr, c.expected->scr);
  }
}

}  // namespace
}  // namespace splicery
