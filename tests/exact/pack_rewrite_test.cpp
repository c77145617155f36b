// Packets cut down or padded inside their pack: the pack keeps its size and
// still parses, packet by packet, as what was kept.
#include "exact/pack_rewrite.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"
#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::Parsed;
using fixture::Pts;
using fixture::TwoPacketPack;

struct KeepCase {
  const char* name;
  std::size_t from;
  std::size_t to;
  StampChoice stamps;
  std::optional<std::uint64_t> expected_pts;
  bool padding_after;  // what was given up fills a padding packet, not stuffing
};

class KeepPayloadTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepPayloadTest, KeepsTheRangeAtTheSamePackSize) {
  const KeepCase& c = GetParam();
  Bytes bytes = TwoPacketPack();
  const Bytes original = bytes;
  const PackSpan before = Parsed(bytes);
  KeepPayload(bytes, before.packets[0], c.from, c.to, c.stamps);

  ASSERT_EQ(bytes.size(), original.size());
  const PackSpan after = Parsed(bytes);
  ASSERT_EQ(after.packets.size(), c.padding_after ? 3u : 2u);
  const PacketSpan& video = after.packets[0];
  EXPECT_EQ(video.stream_code, kVideoStream0Code);
  EXPECT_EQ(video.pts, c.expected_pts);
  EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(video.payload_offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(video.offset + video.size)),
            Bytes(original.begin() + static_cast<std::ptrdiff_t>(before.packets[0].payload_offset + c.from),
                  original.begin() + static_cast<std::ptrdiff_t>(before.packets[0].payload_offset + c.to)));
  EXPECT_EQ(video.buffer_field_offset != 0, true) << "the STD buffer field stays";
  if (c.padding_after) {
    EXPECT_EQ(after.packets[1].stream_code, kPaddingStreamCode);
  }
  // The audio packet behind it is untouched.
  EXPECT_TRUE(std::equal(original.end() - 47, original.end(), bytes.end() - 47));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepPayloadTest,
                         ::testing::Values(
                             // Leading bytes of an earlier picture dropped; the stamp moves to the picture kept.
                             KeepCase{"DropHeadFreshStamp", 30, 100, {StampChoice::Kind::Fresh, 12003}, 12003, true},
                             KeepCase{"DropTailOriginalStamp", 0, 60, {StampChoice::Kind::Original}, 9000, true},
                             // Two bytes given up: too few for a padding packet, so header stuffing.
                             KeepCase{"TwoBytesGoToStuffing", 0, 98, {StampChoice::Kind::Original}, 9000, false},
                             // Five stamp bytes dropped and one marker added: four bytes of stuffing.
                             KeepCase{"NoStampsFreesRoom", 0, 100, {StampChoice::Kind::None}, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackRewrite, EmptyRangePadsTheWholePacket) {
  Bytes bytes = TwoPacketPack();
  const std::size_t size = bytes.size();
  const PackSpan before = Parsed(bytes);
  KeepPayload(bytes, before.packets[1], 10, 10, {});
  ASSERT_EQ(bytes.size(), size);
  const PackSpan after = Parsed(bytes);
  ASSERT_EQ(after.packets.size(), 2u);
  EXPECT_EQ(after.packets[1].stream_code, kPaddingStreamCode);
  EXPECT_EQ(after.packets[1].size, before.packets[1].size);
}

TEST(PackRewrite, FreshStampThatDoesNotFitGivesWayToNone) {
  Bytes bytes = TwoPacketPack();
  const PackSpan before = Parsed(bytes);
  // The audio packet has a one-byte marker: a five-byte stamp needs more than the two bytes given up.
  KeepPayload(bytes, before.packets[1], 2, 40, {StampChoice::Kind::Fresh, 4500});
  const PackSpan after = Parsed(bytes);
  ASSERT_EQ(after.packets.size(), 2u);
  EXPECT_FALSE(after.packets[1].pts);
  EXPECT_EQ(after.packets[1].PayloadSize(), 38u);
  EXPECT_EQ(after.packets[1].size, before.packets[1].size);
}

// An MPEG-2 program stream's packets keep their PES syntax: flags, the stamp
// chosen, and what is given up as stuffing in the header data or a padding packet.
TEST(PackRewrite, Mpeg2PacketKeepsItsPesHeader) {
  const struct {
    const char* name;
    std::size_t from;
    std::size_t to;
    StampChoice stamps;
    std::optional<std::uint64_t> expected_pts;
  } cases[] = {
      {"tail dropped, stamp kept", 0, 60, {StampChoice::Kind::Original}, 9000},
      {"head dropped, fresh stamp", 30, 100, {StampChoice::Kind::Fresh, 12003}, 12003},
      {"three bytes given up: stuffing", 0, 97, {StampChoice::Kind::Original}, 9000},
      {"stamp dropped: stuffing", 0, 100, {StampChoice::Kind::None}, std::nullopt},
  };
  Bytes payload(100);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i + 1);
  const Bytes original = fixture::Mpeg2PackHeader(0, 1) + fixture::Mpeg2Packet(kVideoStream0Code, 9000, payload) +
                         fixture::Mpeg2Packet(0xC0, std::nullopt, fixture::Filler(40, 0x55));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = original;
    const PackSpan before = Parsed(bytes);
    KeepPayload(bytes, before.packets[0], c.from, c.to, c.stamps);
    ASSERT_EQ(bytes.size(), original.size());
    const PackSpan after = Parsed(bytes);
    const PacketSpan& video = after.packets[0];
    EXPECT_TRUE(video.parsed && video.mpeg2);
    EXPECT_EQ(video.pts, c.expected_pts);
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(video.payload_offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(video.offset + video.size)),
              Bytes(payload.begin() + static_cast<std::ptrdiff_t>(c.from),
                    payload.begin() + static_cast<std::ptrdiff_t>(c.to)));
    EXPECT_EQ(after.packets.back().stream_code, 0xC0) << "the audio packet behind it still parses";
    EXPECT_TRUE(std::equal(original.end() - 49, original.end(), bytes.end() - 49));
  }
}

// A system header after the pack header becomes padding of its size, the
// packets after it untouched; a pack without one, or cut short inside it,
// stays as it is.
TEST(PackRewrite, SystemHeaderBecomesPaddingOfItsSize) {
  const Bytes packets = fixture::VideoPacket(fixture::Filler(20, 0x11));
  const Bytes with_header = fixture::PackHeader() + fixture::SystemHeader() + packets;
  Bytes padded = with_header;
  PadSystemHeader(padded);
  const PackSpan layout = fixture::Parsed(padded);
  EXPECT_EQ(layout.header_size, 12u);
  ASSERT_EQ(layout.packets.size(), 2u);
  EXPECT_EQ(layout.packets[0].stream_code, kPaddingStreamCode);
  EXPECT_EQ(layout.packets[0].size, fixture::SystemHeader().size());
  EXPECT_EQ(Bytes(padded.end() - static_cast<std::ptrdiff_t>(packets.size()), padded.end()), packets);

  for (Bytes unchanged : {fixture::PackHeader() + packets, Bytes(with_header.begin(), with_header.begin() + 20)}) {
    const Bytes before = unchanged;
    PadSystemHeader(unchanged);
    EXPECT_EQ(unchanged, before);
  }
}

TEST(PackRewrite, BrokenLinkSetsOnlyItsBit) {
  // GOP header: 00 00 01 B8 | time code and flags; the eighth byte holds closed (0x40) and broken link (0x20).
  Bytes gop = fixture::GroupOfPicturesHeader();
  gop[7] = 0x48;
  SetBrokenLink(gop[7]);
  EXPECT_EQ(gop[7], 0x68);
}

}  // namespace
}  // namespace splicery
