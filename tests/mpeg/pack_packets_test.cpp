#include "mpeg/pack_packets.h"

#include <gtest/gtest.h>

#include "mpeg/stream_syntax.h"
#include "pack_fixture.h"

namespace splicery {
namespace {

using fixture::Parsed;
using fixture::TwoPacketPack;

TEST(PackPackets, ReadsHeaderFieldsOfEachPacket) {
  const PackSpan pack = Parsed(TwoPacketPack());
  ASSERT_EQ(pack.packets.size(), 2u);
  const PacketSpan& video = pack.packets[0];
  EXPECT_EQ(video.offset, static_cast<std::size_t>(kPackHeaderSize));
  EXPECT_EQ(video.payload_offset, video.offset + 6 + 2 + 5);
  EXPECT_EQ(video.PayloadSize(), 100u);
  EXPECT_EQ(video.pts, 9000u);
  EXPECT_FALSE(pack.packets[1].pts);
  EXPECT_EQ(pack.packets[1].PayloadSize(), 40u);
}

}  // namespace
}  // namespace splicery
