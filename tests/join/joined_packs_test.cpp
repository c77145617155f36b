// The clock of a joined stream's packs: each segment's packs move by their
// segment's shift where the clock is free; where two segments want the same
// stretch of it, each stream's packs keep their order, padding held back
// from an earlier segment is left out, and no pack comes sooner after the
// one before than its size allows at the mux rate.
#include "join/joined_packs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bytes/file_handle.h"
#include "mpeg/pack_header.h"
#include "mpeg/stream_syntax.h"
#include "output/target_output.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::joined_packs_test {
namespace {

using fixture::Bytes;

constexpr std::size_t kPackSize = 2324;
// 2324 bytes at 176,400 bytes per second, in whole ticks less the tick of rounding allowed.
constexpr std::int64_t kLeastStep = 1185;

// A Video CD sized pack at `clock` carrying one packet of `stream` (0: padding only) marked `id`.
struct PackOf {
  std::uint8_t stream;
  std::uint64_t clock;
  std::uint8_t id;
};

Bytes MakePack(const PackOf& pack) {
  Bytes bytes = fixture::PackHeader(3528, pack.clock);
  if (pack.stream != 0) bytes += fixture::Packet(pack.stream, Bytes{0x0F} + fixture::Filler(2000, pack.id));
  bytes += fixture::PaddingPacket(kPackSize - bytes.size() - kPacketHeaderSize);
  return bytes;
}

struct Segment {
  std::int64_t shift;
  std::int64_t end;
  std::vector<PackOf> packs;
};

struct Written {
  std::uint8_t id;
  std::uint8_t stream;
  std::int64_t clock;
};

std::vector<Written> Join(const std::vector<Segment>& segments) {
  TempFolder folder;
  const std::string path = folder.Path("joined.mpg");
  FileHandle target = FileHandle::Create(path);
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  JoinedPacks packs(*output);
  for (const Segment& segment : segments) {
    packs.StartSegment(segment.shift, segment.end, 3003);
    for (const PackOf& pack : segment.packs) packs.Write(MakePack(pack));
  }
  packs.Finish({});
  output->Flush();
  target.Close();
  const Bytes bytes = TempFolder::Read(path);
  std::vector<Written> written;
  for (std::size_t at = 0; at + kPackSize <= bytes.size(); at += kPackSize) {
    const std::span<const std::uint8_t> pack(bytes.data() + at, kPackSize);
    const bool padding = pack[15] == kPaddingStreamCode;
    written.push_back({padding ? std::uint8_t{0} : pack[30], padding ? std::uint8_t{0} : pack[15],
                       static_cast<std::int64_t>(ParsePackHeader(pack)->scr)});
  }
  EXPECT_EQ(bytes.size() % kPackSize, 0u);
  return written;
}

std::vector<int> Ids(const std::vector<Written>& written) {
  std::vector<int> ids;
  for (const Written& pack : written) ids.push_back(pack.id);
  return ids;
}

void ExpectPacedAtTheMuxRate(const std::vector<Written>& written) {
  for (std::size_t i = 1; i < written.size(); ++i) {
    EXPECT_GE(written[i].clock - written[i - 1].clock, kLeastStep) << "pack " << i;
  }
}

constexpr std::uint8_t kV = kVideoStream0Code;
constexpr std::uint8_t kA = 0xC0;

TEST(JoinedPacks, PacksMoveByTheirSegmentsShiftWhereTheClockIsFree) {
  const std::vector<Written> written =
      Join({{0, 90'000, {{kV, 1000, 1}, {kA, 2200, 2}}}, {50'000, 200'000, {{kV, 2000, 3}, {kA, 5000, 4}}}});
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0].clock, 1000);
  EXPECT_EQ(written[1].clock, 2200);
  EXPECT_EQ(written[2].clock, 52'000);
  EXPECT_EQ(written[3].clock, 55'000);
}

// The next segment wants its video before the earlier one's last: its video
// follows it, its audio follows the earlier audio, and the earlier segment's
// padding is left out.
TEST(JoinedPacks, OverlappingSegmentsKeepEachStreamInOrder) {
  const std::vector<Written> written = Join({
      {0, 20'000, {{kV, 0, 1}, {kV, 1200, 2}, {kV, 2400, 3}, {0, 3600, 0}, {0, 4800, 0}, {kA, 6000, 4}}},
      {-5000, 40'000, {{kV, 7300, 5}, {kA, 8500, 6}, {kV, 9700, 7}}},
  });
  EXPECT_EQ(Ids(written), (std::vector<int>{1, 2, 3, 5, 7, 4, 6}));
  ExpectPacedAtTheMuxRate(written);
  std::map<int, std::int64_t> clock;
  for (const Written& pack : written) clock[pack.id] = pack.clock;
  EXPECT_EQ(clock[5], 2400 + kLeastStep) << "right after the earlier segment's last video";
  EXPECT_EQ(clock[4], 6000) << "the earlier segment's audio keeps its clock";
}

TEST(JoinedPacks, AClockThatGoesBackInASourceStillRises) {
  const std::vector<Written> written = Join({{0, 90'000, {{kV, 5000, 1}, {kV, 1000, 2}, {kA, 7000, 3}}}});
  EXPECT_EQ(Ids(written), (std::vector<int>{1, 2, 3}));
  ExpectPacedAtTheMuxRate(written);
}

}  // namespace
}  // namespace splicery::joined_packs_test
