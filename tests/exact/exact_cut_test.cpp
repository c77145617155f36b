// A whole exact cut through the engine, on a stream built byte by byte.
#include "exact/exact_cut.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_run.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::PictureType;

constexpr std::size_t kPackSize = 2324;

// Ten Video CD packs, one picture each, in one GOP, coded as I0 P3 B1 B2 I6 B4 B5 P9 B7 B8
// (temporal references are display numbers). The first pack holds the system, sequence and GOP
// headers before I0; I6 has no GOP header of its own. Every video packet starts with 0F (no stamps).
Bytes LaterIntraStream() {
  const std::vector<std::pair<PictureType, int>> coded = {
      {PictureType::Intra, 0},         {PictureType::Predicted, 3}, {PictureType::Bidirectional, 1},
      {PictureType::Bidirectional, 2}, {PictureType::Intra, 6},     {PictureType::Bidirectional, 4},
      {PictureType::Bidirectional, 5}, {PictureType::Predicted, 9}, {PictureType::Bidirectional, 7},
      {PictureType::Bidirectional, 8}};
  Bytes stream;
  for (std::size_t k = 0; k < coded.size(); ++k) {
    Bytes video = Bytes{0x0F};
    if (k == 0) video += fixture::SequenceHeader() + fixture::GroupOfPicturesHeader();
    video += fixture::PictureHeader(coded[k].first, coded[k].second) + fixture::Filler(600, 0x33);
    stream += fixture::Pack((k == 0 ? fixture::SystemHeader() : Bytes{}) + fixture::VideoPacket(video), kPackSize);
  }
  return stream + fixture::EndCode();
}

std::size_t Find(const Bytes& bytes, const Bytes& what, std::size_t from = 0) {
  const auto found =
      std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), what.begin(), what.end());
  return static_cast<std::size_t>(found - bytes.begin());
}

TEST(ExactCut, LaterIPictureStartsUnderALeadInGopHeaderWithBrokenLink) {
  EngineRun run(LaterIntraStream());
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  CutRequest request{"7", "8", "target.mpg"};
  request.exact = true;
  ASSERT_EQ(WriteExactCut(run.source, run.target, run.facts, request, run.host), EngineStatus::Completed);

  const Bytes target = run.Target();
  // The lead-in pack, then the source's packs from I6's on.
  ASSERT_EQ(target.size() % kPackSize, 4u);
  const std::size_t gop = Find(target, fixture::StartCode(kGroupOfPicturesCode));
  ASSERT_LT(gop, kPackSize) << "the lead-in pack brings the GOP header";
  EXPECT_GT(gop, Find(target, fixture::StartCode(kSequenceHeaderCode)));
  // Time code 0:00:00 and picture 6 at 30 pictures a second, broken link set.
  EXPECT_EQ(Bytes(target.begin() + static_cast<std::ptrdiff_t>(gop) + 4,
                  target.begin() + static_cast<std::ptrdiff_t>(gop) + 8),
            (Bytes{0x00, 0x08, 0x03, 0x20}));
  EXPECT_EQ(Find(target, fixture::StartCode(kGroupOfPicturesCode), gop + 1), target.size())
      << "the source's own GOP header stays out";
  EXPECT_EQ(Find(target, fixture::PictureHeader(PictureType::Intra, 6)), kPackSize + 12 + 6 + 1)
      << "the first copied pack's video starts with I6";
}

}  // namespace
}  // namespace splicery
