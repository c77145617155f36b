/*
 * Parses packs built by the fixtures and checks where each packet and its payload lie, which time
 * stamps are found, and whether a pack is taken to go on past the bytes given. Both system layers
 * are covered, as their packet headers differ in length. A pack's first bytes go through Parsed,
 * and a later piece, which has no pack header, through ParseMorePackets.
 */
#include "mpeg/pack_packets.h"

#include <gtest/gtest.h>

#include "mpeg/stream_syntax.h"
#include "pack_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::Parsed;
using fixture::TwoPacketPack;

TEST(PackPackets, ReadsHeaderFieldsOfEachPacket) {
  const PackSpan pack = Parsed(TwoPacketPack());
  ASSERT_EQ(pack.packets.size(), 2u);
  const PacketSpan& video = pack.packets[0];
  EXPECT_EQ(video.offset, static_cast<std::size_t>(kPackHeaderSize));
  // 6 bytes of start code and length, 2 of buffer size and 5 of PTS come before the payload.
  EXPECT_EQ(video.payload_offset, video.offset + 6 + 2 + 5);
  EXPECT_EQ(video.PayloadSize(), 100u);
  EXPECT_EQ(video.pts, 9000u);
  EXPECT_FALSE(pack.packets[1].pts);
  EXPECT_EQ(pack.packets[1].PayloadSize(), 40u);
}

// A pack read in pieces (a long pack of a plain file): when the bytes given
// end between two of its packets, it goes on in the next piece.
TEST(PackPackets, PackGoesOnWhereTheBytesGivenEndBetweenPackets) {
  // The same two packets serve as the body of each pack and, further down, as a later piece on its
  // own.
  const Bytes packets = fixture::VideoPacket(fixture::Filler(100, 0x33)) + fixture::AudioPacket(fixture::Filler(40));
  const struct {
    const char* name;
    Bytes bytes;
    bool continues;
  } cases[] = {
      {"ends after a packet", fixture::PackHeader() + packets, true},
      {"ends inside a packet", fixture::PackHeader() + packets + Bytes{0x00, 0x00, 0x01, 0xE0, 0x01}, true},
      {"ends with the next pack", fixture::PackHeader() + packets + fixture::PackHeader(), false},
      {"ends with an end code", fixture::PackHeader() + packets + fixture::EndCode(), false},
  };
  // Just what follows the two packets varies. A pack header or an end code closes the pack;
  // running out of bytes, even inside a third packet, leaves it open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PackSpan pack = Parsed(c.bytes);
    EXPECT_EQ(pack.packets.size(), 2u);
    EXPECT_EQ(pack.continues, c.continues);
    // The size stops after the last whole packet, so the 5 bytes of a packet cut short are not
    // counted and can be read again with the next piece.
    EXPECT_EQ(pack.size, fixture::PackHeader().size() + packets.size());
  }
  const PackSpan rest = ParseMorePackets(packets);
  EXPECT_EQ(rest.packets.size(), 2u);
  EXPECT_EQ(rest.packets[1].stream_code, 0xC0);
}

TEST(PackPackets, ReadsAnMpeg2PackAndItsPesHeaders) {
  const Bytes payload = fixture::Filler(50, 0x33);
  // The pack header has 2 stuffing bytes and the video packet 1, so offsets that ignored stuffing
  // would come out wrong. The audio packet has no PTS.
  const Bytes pack = fixture::Mpeg2PackHeader(4500, 2) + fixture::Mpeg2Packet(kVideoStream0Code, 9000, payload, 1) +
                     fixture::Mpeg2Packet(0xC0, std::nullopt, fixture::Filler(40));
  const PackSpan parsed = Parsed(pack);
  EXPECT_TRUE(parsed.mpeg2);
  // 14 fixed bytes and 2 of stuffing.
  EXPECT_EQ(parsed.pack_header_size, 16u);
  EXPECT_EQ(parsed.scr, 4500u);
  ASSERT_EQ(parsed.packets.size(), 2u);
  const PacketSpan& video = parsed.packets[0];
  EXPECT_TRUE(video.parsed && video.mpeg2);
  EXPECT_EQ(video.pts, 9000u);
  EXPECT_EQ(video.PayloadSize(), payload.size());
  // After the pack header come 6 bytes of start code and length, 3 of flags and header length, 5
  // of PTS and 1 of stuffing, so the payload begins at 31.
  EXPECT_EQ(video.payload_offset, 16u + 6 + 3 + 5 + 1);
  EXPECT_FALSE(parsed.packets[1].pts);
  EXPECT_EQ(parsed.packets[1].PayloadSize(), 40u);
}

}  // namespace
}  // namespace splicery
