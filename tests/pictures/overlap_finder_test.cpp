// Sides the overlap finder cannot compare are refused with a reason, before
// anything is decoded.
#include "pictures/overlap_finder.h"

#include <gtest/gtest.h>

#include "index_fixture.h"

// A namespace of its own, so that the fixtures it uses by their short names
// stay its own where suites compile together.
namespace splicery::overlap_finder_test {
namespace {

using namespace fixture;

// Two closed groups of one I picture each, at the rate of the sequence header's code.
Bytes TwoGroups(int rate_code) {
  const Bytes f = Filler(20, 0x33);
  return fixture::PackHeader() + Mpeg1VideoPacket(SequenceHeader(352, 240, 1, rate_code) + GopHeader(true, false) +
                                                  PictureHeaderAt(0, PictureType::Intra) + f + GopHeader(true, false) +
                                                  PictureHeaderAt(0, PictureType::Intra) + f);
}

struct Refusal {
  const char* name;
  Bytes earlier;
  std::uint32_t earlier_last;
  Bytes later;
  const char* reason;
};

TEST(OverlapFinder, RefusesSidesItCannotCompare) {
  const Bytes headless =
      fixture::PackHeader() +
      Mpeg1VideoPacket(GopHeader(true, false) + PictureHeaderAt(0, PictureType::Intra) + Filler(20, 0x33));
  const Bytes pictureless = fixture::PackHeader() + Mpeg1VideoPacket(SequenceHeader() + Filler(20, 0x33));
  const std::vector<Refusal> refusals = {
      {"no pictures", pictureless, 0, TwoGroups(4), "the earlier source has no picture in its index"},
      {"range past the index", TwoGroups(4), 2, TwoGroups(4), "the earlier source has no pictures 0 to 2"},
      {"no sequence header", TwoGroups(4), 1, headless, "the later source has no sequence header before picture 0"},
      {"undefined rate", TwoGroups(4), 1, TwoGroups(14), "the later source has no picture rate"},
      {"rates differ", TwoGroups(3), 1, TwoGroups(4), "the two sources have different picture rates"},
  };
  for (const Refusal& refusal : refusals) {
    const OpenFixture earlier(refusal.earlier, false);
    const OpenFixture later(refusal.later, false);
    const PictureIndex earlier_index = earlier.Index();
    const PictureIndex later_index = later.Index();
    const OverlapSide earlier_side{earlier.Source(), earlier.Geometry(), earlier_index, 0, refusal.earlier_last};
    const OverlapSide later_side{later.Source(), later.Geometry(), later_index, 0, 0};
    std::string failure;
    EXPECT_FALSE(FindOverlap(earlier_side, later_side, failure)) << refusal.name;
    EXPECT_EQ(failure, refusal.reason) << refusal.name;
  }
}

}  // namespace
}  // namespace splicery::overlap_finder_test
