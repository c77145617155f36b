// The GOP header a cut writes for an I picture that comes without one.
#include "mpeg/gop_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace splicery {
namespace {

struct GopHeaderCase {
  const char* name;
  std::uint32_t picture;
  int pictures_per_second;
  bool broken_link;
  // After 00 00 01 B8: drop frame | hours 5 | minutes 6 | marker | seconds 6 | pictures 6 | closed | broken link |
  // 00000
  std::array<std::uint8_t, 4> fields;
};

class GopHeaderTest : public ::testing::TestWithParam<GopHeaderCase> {};

TEST_P(GopHeaderTest, PacksTheTimeCodeAndFlags) {
  const GopHeaderCase& c = GetParam();
  const auto bytes = GopHeaderBytes(c.picture, c.pictures_per_second, c.broken_link);
  const std::vector<std::uint8_t> got(bytes.begin(), bytes.end());
  const std::vector<std::uint8_t> want = {0x00, 0x00, 0x01, 0xB8, c.fields[0], c.fields[1], c.fields[2], c.fields[3]};
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, GopHeaderTest,
                         ::testing::Values(
                             // Only the marker bit set.
                             GopHeaderCase{"FirstPicture", 0, 30, false, {0x00, 0x08, 0x00, 0x00}},
                             // 1:01:05 and 7 pictures at 30 per second, with the broken link.
                             GopHeaderCase{"EveryFieldAndBrokenLink", 109957, 30, true, {0x04, 0x18, 0xA3, 0xA0}},
                             // A day and two seconds at 25 per second: the hours wrap to 0.
                             GopHeaderCase{"HoursWrapAfterADay", 2160050, 25, false, {0x00, 0x08, 0x40, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splicery
