// The time rewrite of a joined stream's packs: the clock reference and each
// stream's stamps moved by their own amounts, in both system layers, in a
// pack's later pieces, wrapping at 33 bits; and decoding times kept in order.
#include "join/time_shift.h"

#include <gtest/gtest.h>

#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "pack_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

constexpr std::uint64_t kWrap = 1ull << 33;

// A time stamp field with a PTS and a DTS.
Bytes PtsAndDts(std::uint64_t pts, std::uint64_t dts) {
  const auto shown = TimeStampBytes(0x3, pts);
  const auto decoded = TimeStampBytes(0x1, dts);
  Bytes field(shown.begin(), shown.end());
  field.insert(field.end(), decoded.begin(), decoded.end());
  return field;
}

// pack header (clock 1000) | video: PTS 9000, DTS 6000 | audio 0xC0: PTS 8000 | audio 0xC1: PTS 8500 | padding
Bytes JoinedPack() {
  return fixture::PackHeader(3528, 1000) +
         fixture::VideoPacket(Bytes{0x60, 0x2E} + PtsAndDts(9000, 6000) + fixture::Filler(50, 0x11)) +
         fixture::Packet(0xC0, fixture::Pts(8000) + fixture::Filler(30, 0x22)) +
         fixture::Packet(0xC1, fixture::Pts(8500) + fixture::Filler(30, 0x33)) + fixture::PaddingPacket(200);
}

std::uint64_t StampAt(const Bytes& bytes, std::size_t offset) {
  return TimeStampOf(std::span<const std::uint8_t>(bytes).subspan(offset).first<kTimeStampSize>());
}

struct Stamps {
  std::uint64_t clock, video_pts, video_dts, first_audio, second_audio;
};

Stamps StampsOf(const Bytes& pack) {
  const PackSpan layout = fixture::Parsed(pack);
  const std::vector<PacketSpan>& packets = layout.packets;
  return {ParsePackHeader(pack)->scr, *packets[0].pts, StampAt(pack, packets[0].stamps_offset + kTimeStampSize),
          *packets[1].pts, *packets[2].pts};
}

TEST(TimeShift, MovesTheClockAndEachStreamByItsOwnAmount) {
  const struct {
    const char* name;
    TimeShift shift;
    Stamps expected;
  } cases[] = {
      {"forward", {500, 0xE0, 90000, {{0xC0, 89000}}}, {1500, 99000, 96000, 97000, 98500}},
      {"back", {-900, 0xE0, -5000, {{0xC0, -7000}}}, {100, 4000, 1000, 1000, 3500}},
      {"past 33 bits",
       {static_cast<std::int64_t>(kWrap) - 100, 0xE0, static_cast<std::int64_t>(kWrap) - 1, {}},
       {900, 8999, 5999, 7999, 8499}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pack = JoinedPack();
    DecodeOrder order;
    const std::optional<std::uint64_t> clock = ShiftPackTimes(pack, true, c.shift, order);
    const Stamps stamps = StampsOf(pack);
    EXPECT_EQ(clock, c.expected.clock);
    EXPECT_EQ(stamps.clock, c.expected.clock);
    EXPECT_EQ(stamps.video_pts, c.expected.video_pts);
    EXPECT_EQ(stamps.video_dts, c.expected.video_dts);
    EXPECT_EQ(stamps.first_audio, c.expected.first_audio);
    // A stream the shift does not name moves with the video.
    EXPECT_EQ(stamps.second_audio, c.expected.second_audio);
    EXPECT_EQ(pack.size(), JoinedPack().size());
  }
}

TEST(TimeShift, LaterPiecesAndMpeg2PacketsMoveToo) {
  const Bytes packets = fixture::Mpeg2Packet(0xE0, 9000, fixture::Filler(20, 0x11)) +
                        fixture::Mpeg2Packet(0xC0, 8000, fixture::Filler(20, 0x22));
  Bytes mpeg2 = fixture::Mpeg2PackHeader(1000) + packets;
  Bytes piece = packets;
  DecodeOrder order;
  const TimeShift shift{10, 0xE0, 100, {{0xC0, 200}}};
  EXPECT_EQ(ShiftPackTimes(mpeg2, true, shift, order), 1010u);
  EXPECT_EQ(ShiftPackTimes(piece, false, shift, order), std::nullopt);
  for (const Bytes* bytes : {&mpeg2, &piece}) {
    const PackSpan layout = bytes == &mpeg2 ? *ParsePack(*bytes, true) : ParseMorePackets(*bytes);
    ASSERT_EQ(layout.packets.size(), 2u);
    EXPECT_EQ(layout.packets[0].pts, 9100u);
    EXPECT_EQ(layout.packets[1].pts, 8200u);
  }
}

// An I picture whose leading B pictures were left out would be decoded no
// later than the picture before it; a segment's first picture would be
// decoded two pictures after the last: both are decoded one picture after.
TEST(TimeShift, DecodingTimesStayInOrderAcrossAJoin) {
  const struct {
    const char* name;
    DecodeOrder order;
    std::uint64_t expected_dts;
  } cases[] = {
      {"not after the last", {7000, 1000, false}, 8000},
      {"not after the last, capped at its PTS", {8500, 1000, false}, 9000},
      {"a segment's first, further on", {3000, 1000, true}, 4000},
      {"within a segment, further on", {3000, 1000, false}, 6000},
      {"in order", {5000, 1000, true}, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pack = JoinedPack();
    DecodeOrder order = c.order;
    ShiftPackTimes(pack, true, {0, 0xE0, 0, {}}, order);
    EXPECT_EQ(StampsOf(pack).video_dts, c.expected_dts);
    EXPECT_EQ(StampsOf(pack).video_pts, 9000u);
    EXPECT_EQ(order.last_dts, c.expected_dts);
    EXPECT_FALSE(order.segment_start);
  }
}

namespace decode_order_fixture {

// A video packet: a PTS and a DTS, or none, and its payload.
struct VideoPiece {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> stamps;
  Bytes payload;
};

Bytes PacketOf(const VideoPiece& piece) {
  const Bytes fields = piece.stamps ? PtsAndDts(piece.stamps->first, piece.stamps->second) : Bytes{0x0F};
  return fixture::VideoPacket(fields + piece.payload);
}

}  // namespace decode_order_fixture

using decode_order_fixture::PacketOf;
using decode_order_fixture::VideoPiece;

// A packet's stamp is the first picture's that begins in it; the pictures
// after it there, and those in packets without one, are decoded a picture
// after the one before, so a segment's first picture comes after the last
// of them, however the start codes fall across the packets.
TEST(TimeShift, PicturesWithoutStampsOfTheirOwnCountInTheDecodingOrder) {
  const Bytes picture = Bytes{0x00, 0x00, 0x01, 0x00, 0x00, 0x0F} + fixture::Filler(20, 0x11);
  const Bytes slice_data = fixture::Filler(20, 0x11);
  const struct {
    const char* name;
    std::vector<VideoPiece> segment;  // the last pictures of one segment
    std::uint64_t expected_dts;       // of the next segment's first, stamped PTS 9000, DTS 1500
  } cases[] = {
      {"three pictures in one stamped packet", {{{{5000, 2000}}, picture + picture + picture}}, 5000},
      {"pictures in packets without stamps",
       {{{{5000, 2000}}, picture}, {std::nullopt, picture}, {std::nullopt, slice_data + picture + picture}},
       6000},
      {"a start code across two packets",
       {{{{5000, 2000}}, picture + Bytes{0x00, 0x00}}, {std::nullopt, Bytes{0x01, 0x00} + slice_data}},
       4000},
      {"a stamp in a packet before its picture begins",
       {{{{5000, 2000}}, slice_data + Bytes{0x00, 0x00, 0x01}}, {std::nullopt, Bytes{0x00} + slice_data}},
       3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeOrder order{std::nullopt, 1000, false};
    const TimeShift shift{0, 0xE0, 0, {}};
    for (const VideoPiece& piece : c.segment) {
      Bytes packet = PacketOf(piece);
      ShiftPackTimes(packet, false, shift, order);
    }
    order.segment_start = true;
    order.seam_size = 0;
    Bytes next = PacketOf({{{9000, 1500}}, picture});
    ShiftPackTimes(next, false, shift, order);
    EXPECT_EQ(StampAt(next, ParseMorePackets(next).packets[0].stamps_offset + kTimeStampSize), c.expected_dts);
  }
}

// The stream's first picture, its leading B pictures left out, is decoded a
// picture before it is shown; one decoded sooner without them keeps its time.
TEST(TimeShift, FirstPictureIsDecodedAPictureBeforeItIsShown) {
  const struct {
    const char* name;
    std::uint64_t dts;
    std::uint64_t expected_dts;
  } cases[] = {{"three pictures before", 6000, 8000}, {"one picture before", 8000, 8000}, {"when shown", 9000, 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeOrder order{std::nullopt, 1000, true};
    Bytes packet = PacketOf({{{9000, c.dts}}, fixture::Filler(20, 0x11)});
    ShiftPackTimes(packet, false, {0, 0xE0, 0, {}}, order);
    EXPECT_EQ(StampAt(packet, ParseMorePackets(packet).packets[0].stamps_offset + kTimeStampSize), c.expected_dts);
  }
}

TEST(TimeShift, BytesThatAreNoPackStayAsTheyAre) {
  Bytes bytes = fixture::Filler(64, 0x00);
  DecodeOrder order;
  EXPECT_EQ(ShiftPackTimes(bytes, true, {100, 0xE0, 100, {}}, order), std::nullopt);
  EXPECT_EQ(bytes, fixture::Filler(64, 0x00));
}

}  // namespace
}  // namespace splicery
