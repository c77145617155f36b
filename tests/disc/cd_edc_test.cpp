#include "disc/cd_edc.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "stream_fixture.h"

namespace splicery {
namespace {

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(CdEdcTest, GivesTheCheckValueOfTheCode) {
  EXPECT_EQ(CdEdcByTables(BytesOf("123456789")), 0x6EC2EDC4u);
  EXPECT_EQ(CdEdc(BytesOf("123456789")), 0x6EC2EDC4u);
  EXPECT_EQ(CdEdc({}), 0u);
}

// The folding form against the table form, around its block edges and at
// the lengths a sector's EDC covers (2056 bytes in Form 1, 2332 in Form 2).
TEST(CdEdcTest, FoldingAgreesWithTheTablesAtEveryBlockEdge) {
  if (!CarrylessMultiplyAvailable()) GTEST_SKIP() << "this processor has no carry-less multiply";
  const std::vector<std::uint8_t> bytes = fixture::RandomBytes(4096, 11);
  const std::span<const std::uint8_t> all(bytes);
  for (std::size_t length : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 191, 192, 2056, 2332, 4095, 4096}) {
    EXPECT_EQ(CdEdcByCarrylessMultiply(all.first(length)), CdEdcByTables(all.first(length))) << length << " bytes";
  }
  for (std::size_t length = 0; length < 600; ++length) {
    ASSERT_EQ(CdEdcByCarrylessMultiply(all.subspan(3, length)), CdEdcByTables(all.subspan(3, length)))
        << length << " bytes from an odd address";
  }
}

}  // namespace
}  // namespace splicery
