// A whole exact cut through the engine, on a stream built byte by byte.
#include "exact/exact_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine_run.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::PictureType;

constexpr std::size_t kPackSize = 2324;

// Ten Video CD packs, one picture each, in one GOP, coded as I0 P3 B1 B2 I6 B4 B5 P9 B7 B8
// (temporal references are display numbers). The first pack holds the system, sequence and GOP
// headers before I0; I6 has no GOP header of its own. Every video packet starts with 0F (no stamps).
// `beside_video` follows the video packet in each pack; `sequence_extension` follows the sequence header.
Bytes LaterIntraStream(const Bytes& beside_video = {}, const Bytes& sequence_extension = {}) {
  const std::vector<std::pair<PictureType, int>> coded = {
      {PictureType::Intra, 0},         {PictureType::Predicted, 3}, {PictureType::Bidirectional, 1},
      {PictureType::Bidirectional, 2}, {PictureType::Intra, 6},     {PictureType::Bidirectional, 4},
      {PictureType::Bidirectional, 5}, {PictureType::Predicted, 9}, {PictureType::Bidirectional, 7},
      {PictureType::Bidirectional, 8}};
  Bytes stream;
  for (std::size_t k = 0; k < coded.size(); ++k) {
    Bytes video = Bytes{0x0F};
    if (k == 0) video += fixture::SequenceHeader() + sequence_extension + fixture::GroupOfPicturesHeader();
    video += fixture::PictureHeader(coded[k].first, coded[k].second) + fixture::Filler(600, 0x33);
    stream += fixture::Pack((k == 0 ? fixture::SystemHeader() : Bytes{}) + fixture::VideoPacket(video) + beside_video,
                            kPackSize);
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
  // The lead-in pack, then the source's packs from I6's on, the end code in the last one.
  ASSERT_EQ(target.size() % kPackSize, 0u);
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

// The index a caller built serves as the one the write would read: the same
// target and log, in cuts that trim both ends, keep to the end, and end past
// the last picture (a warning in the log).
TEST(ExactCut, GivenIndexWritesWhatTheWriteReadingItsOwnWrites) {
  const std::pair<const char*, std::optional<std::string>> ranges[] = {{"7", "8"}, {"2", std::nullopt}, {"0", "99"}};
  for (const auto& [start, end] : ranges) {
    SCOPED_TRACE(start);
    CutRequest request{start, end, "target.mpg"};
    request.exact = true;
    EngineRun reading(LaterIntraStream());
    ASSERT_EQ(reading.Analyze(), EngineStatus::Completed);
    ASSERT_EQ(WriteExactCut(reading.source, reading.target, reading.facts, request, reading.host),
              EngineStatus::Completed);

    EngineRun given(LaterIntraStream());
    ASSERT_EQ(given.Analyze(), EngineStatus::Completed);
    const std::optional<PictureIndex> index = IndexForExactCut(*given.source, given.facts, given.host);
    ASSERT_TRUE(index);
    ASSERT_EQ(WriteExactCut(given.source, given.target, given.facts, request, *index, given.host),
              EngineStatus::Completed);
    EXPECT_EQ(given.Target(), reading.Target());
    EXPECT_EQ(given.host.writing_log, reading.host.writing_log);
    EXPECT_EQ(given.host.progress, reading.host.progress);
  }
}

// A break while the write reads the index: no index, and the target stays
// empty, for the one who created it to remove; an end code alone would be no stream.
TEST(ExactCut, BreakWhileIndexingLeavesTheTargetEmpty) {
  EngineRun indexing(LaterIntraStream());
  ASSERT_EQ(indexing.Analyze(), EngineStatus::Completed);
  indexing.host.breaks_per_poll = {1};
  ASSERT_FALSE(IndexForExactCut(*indexing.source, indexing.facts, indexing.host));

  EngineRun run(LaterIntraStream());
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  run.host.breaks_per_poll = {1};
  CutRequest request{"2", std::nullopt, "target.mpg"};
  request.exact = true;
  EXPECT_EQ(WriteExactCut(run.source, run.target, run.facts, request, run.host), EngineStatus::UserBreak);
  EXPECT_EQ(run.Target(), Bytes{});
  EXPECT_EQ(run.host.writing_log, (std::vector<std::string>{"[WARN] User break", "[INFO] Wrote 0 bytes"}));
}

// Packets of a second video stream become padding of their size, and the log says so.
TEST(ExactCut, SecondVideoStreamIsPaddedOut) {
  constexpr std::uint8_t kSecondVideoStream = 0xE1;
  EngineRun run(LaterIntraStream(fixture::Packet(kSecondVideoStream, Bytes{0x0F} + fixture::SequenceHeader())));
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  CutRequest request{"2", "8", "target.mpg"};
  request.exact = true;
  ASSERT_EQ(WriteExactCut(run.source, run.target, run.facts, request, run.host), EngineStatus::Completed);

  const Bytes target = run.Target();
  EXPECT_EQ(Find(target, fixture::StartCode(kSecondVideoStream)), target.size());
  EXPECT_EQ(target.size() % kPackSize, 0u) << "every pack keeps its size, the last one too";
  EXPECT_NE(std::find(run.host.writing_log.begin(), run.host.writing_log.end(),
                      "[INFO] Exact cut: video stream 0xE1 left out; only the first video stream is kept"),
            run.host.writing_log.end());
}

TEST(ExactCut, Mpeg2VideoIsRefusedBeforeAnythingIsWritten) {
  const Bytes sequence_extension = fixture::StartCode(kExtensionCode) + Bytes{0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  EngineRun run(LaterIntraStream({}, sequence_extension));
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  CutRequest request{"2", "8", "target.mpg"};
  request.exact = true;
  try {
    WriteExactCut(run.source, run.target, run.facts, request, run.host);
    FAIL() << "an MPEG-2 stream was cut";
  } catch (const ExactCutError& error) {
    EXPECT_STREQ(error.what(), "MPEG-2 video: exact cuts are for MPEG-1 video");
  }
  EXPECT_EQ(run.Target(), Bytes{});
}

// The file ends inside the last pack, whose picture (B8) is left out: the
// cut ends with B7, and the packet the file ends inside gets a length that
// tells what the target holds of it.
TEST(ExactCut, PictureTheFileEndsInsideIsLeftOut) {
  Bytes source = LaterIntraStream();
  source.resize(source.size() - 4 - kPackSize + 300);
  EngineRun run(source);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  CutRequest request{"2", std::nullopt, "target.mpg"};
  request.exact = true;
  ASSERT_EQ(WriteExactCut(run.source, run.target, run.facts, request, run.host), EngineStatus::Completed);

  const Bytes target = run.Target();
  EXPECT_EQ(Find(target, fixture::PictureHeader(PictureType::Bidirectional, 8)), target.size());
  EXPECT_LT(Find(target, fixture::PictureHeader(PictureType::Bidirectional, 7)), target.size());
  EXPECT_NE(std::find(run.host.writing_log.begin(), run.host.writing_log.end(),
                      "[WARN] Picture 8 is cut short by the end of the file: the cut ends before it"),
            run.host.writing_log.end());
  // Whatever follows the last whole pack is a packet that fits the bytes there.
  const std::size_t last_pack = target.size() - 4 - (target.size() - 4) % kPackSize;
  if (last_pack < target.size() - 4) {
    const std::optional<PackSpan> tail =
        ParsePack(std::span<const std::uint8_t>(target).subspan(last_pack, target.size() - 4 - last_pack), false, true);
    ASSERT_TRUE(tail);
    EXPECT_FALSE(tail->continues);
    for (const PacketSpan& packet : tail->packets) EXPECT_FALSE(packet.cut_short);
  }
}

}  // namespace
}  // namespace splicery
