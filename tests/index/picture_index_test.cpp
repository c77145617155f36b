// The picture index over streams built byte by byte: where pictures are found
// when start codes straddle packets, packs and sectors, their display order,
// the GOP and sequence header records, and what damage leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "index_fixture.h"

// A namespace of its own, so that the fixtures it uses by their short names
// stay its own where suites compile together.
namespace splicery::picture_index_test {
namespace {

using namespace fixture;

constexpr PictureType kI = PictureType::Intra;
constexpr PictureType kP = PictureType::Predicted;
constexpr PictureType kB = PictureType::Bidirectional;

// Pack header (12) | packet start code and length (6) | "no time stamps" (1).
constexpr std::int64_t kFirstPayloadOffset = kPackHeaderSize + kPacketHeaderSize + 1;

// File offsets of the picture start codes, in the order they are coded.
std::vector<std::int64_t> CodedPictureOffsets(const Bytes& stream) {
  std::vector<std::int64_t> offsets;
  const Bytes code = StartCode(kPictureCode);
  for (auto at = stream.begin(); (at = std::search(at, stream.end(), code.begin(), code.end())) != stream.end(); ++at) {
    offsets.push_back(at - stream.begin());
  }
  return offsets;
}

// A P picture's start code and fields cut after `split` bytes: the first part
// ends one pack's video packet, the rest starts the next pack's, behind an audio packet.
class StartCodeAcrossPackets : public ::testing::TestWithParam<int> {};

TEST_P(StartCodeAcrossPackets, PictureLiesWhereItsFirstByteIs) {
  const int split = GetParam();
  const Bytes picture = PictureHeaderAt(1, kP);
  const Bytes first_part(picture.begin(), picture.begin() + split);
  const Bytes rest(picture.begin() + split, picture.end());
  const Bytes pack1 = PackHeader() + SystemHeader() +
                      Mpeg1VideoPacket(SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI) +
                                       Filler(50, 0x33) + first_part);
  const Bytes pack2 = PackHeader() + AudioPacket(Filler(40, 0x55)) + Mpeg1VideoPacket(rest + Filler(30, 0x33));

  const PictureIndex index = IndexOf(pack1 + pack2);

  EXPECT_EQ(index.note, "");
  ASSERT_EQ(TypeLetters(index), "IP");
  EXPECT_EQ(index.pictures[1].PictureOffset(), static_cast<std::int64_t>(pack1.size()) - split);
  EXPECT_EQ(index.pictures[1].CutStart(), 0);
}

INSTANTIATE_TEST_SUITE_P(SplitAfter, StartCodeAcrossPackets, ::testing::Values(1, 2, 3, 4, 5));

// A sequence header whose fields go on in the next packet after its picture
// size and rate keeps them, and is sound.
TEST(PictureIndex, SequenceHeaderAcrossPacketsKeepsItsRate) {
  const Bytes header = SequenceHeader(352, 288, 1, 3);
  for (const std::size_t split : {8u, 9u, 11u, 12u}) {
    SCOPED_TRACE(split);
    const Bytes first_part(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(split));
    const Bytes rest(header.begin() + static_cast<std::ptrdiff_t>(split), header.end());
    const Bytes stream = PackHeader() + Mpeg1VideoPacket(first_part) + PackHeader() +
                         Mpeg1VideoPacket(rest + GopHeader(true, false) + PictureHeaderAt(0, kI) + Filler(30, 0x33));
    const PictureIndex index = IndexOf(stream);
    EXPECT_EQ(index.note, "");
    ASSERT_EQ(index.sequence_headers.size(), 1u);
    EXPECT_EQ(index.sequence_headers[0].rate_code, 3);
    EXPECT_EQ(index.sequence_headers[0].height, 288);
  }
}

TEST(PictureIndex, StartCodeAndPackHeaderAcrossSectors) {
  // Sector 0: pack A and its packet, in which a P picture's start code begins
  // two bytes before the sector's end and goes on in sector 1.
  Bytes video = SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI);
  video += Filler(kSectorUserDataSize - 2 - kFirstPayloadOffset - video.size(), 0x33);
  video += PictureHeaderAt(1, kP) + Filler(200, 0x33);
  Bytes plain = PackHeader() + Mpeg1VideoPacket(video);
  // Zero stuffing, then pack B, whose header begins five bytes before sector 1's end.
  plain += Filler(2 * kSectorUserDataSize - 5 - plain.size(), 0x00);
  plain += PackHeader() + Mpeg1VideoPacket(PictureHeaderAt(2, kP) + Filler(100, 0x33));
  // Zero stuffing to the end of sector 2.
  plain.resize(3 * kSectorUserDataSize, 0x00);

  const PictureIndex index = IndexOf(DatFile(SectorUserData(plain)), true);

  EXPECT_EQ(index.note, "");
  ASSERT_EQ(TypeLetters(index), "IPP");
  const std::int64_t sector0 = kCdxaHeaderSize;
  const std::int64_t sector1 = sector0 + kRawSectorSize;
  const std::int64_t sector2 = sector1 + kRawSectorSize;
  EXPECT_EQ(index.pictures[0].PictureOffset(), sector0 + kSectorHeaderSize + kFirstPayloadOffset + 12 + 8);
  EXPECT_EQ(index.pictures[0].CutStart(), sector0);
  EXPECT_EQ(index.pictures[1].PictureOffset(), sector0 + kSectorHeaderSize + kSectorUserDataSize - 2);
  EXPECT_EQ(index.pictures[1].CutStart(), sector0);
  // Pack B's picture: 5 bytes of its pack header in sector 1, the other 7 and its packet header in sector 2.
  EXPECT_EQ(index.pictures[2].PictureOffset(), sector2 + kSectorHeaderSize + kFirstPayloadOffset - 5);
  EXPECT_EQ(index.pictures[2].CutStart(), sector1);
}

TEST(PictureIndex, DisplayOrderGroupsAndSequenceHeaders) {
  const Bytes f = Filler(20, 0x33);
  // A closed group coded I0 P3 B1 B2 (temporal references).
  const Bytes gop1 = SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI) + f + PictureHeaderAt(3, kP) +
                     f + PictureHeaderAt(1, kB) + f + PictureHeaderAt(2, kB) + f;
  // An open group coded I2 B0 B1 P5 B3 B4.
  const Bytes gop2 = GopHeader(false, false) + PictureHeaderAt(2, kI) + f + PictureHeaderAt(0, kB) + f +
                     PictureHeaderAt(1, kB) + f + PictureHeaderAt(5, kP) + f + PictureHeaderAt(3, kB) + f +
                     PictureHeaderAt(4, kB) + f;
  // A new sequence header and a group with a broken link.
  const Bytes gop3 = SequenceHeader(352, 288, 1, 3) + GopHeader(false, true) + PictureHeaderAt(0, kI) + f;
  const Bytes stream = PackHeader() + Mpeg1VideoPacket(gop1) + PackHeader() + Mpeg1VideoPacket(gop2) + PackHeader() +
                       Mpeg1VideoPacket(gop3) + StartCode(kEndCode);

  const PictureIndex index = IndexOf(stream);

  EXPECT_EQ(index.note, "");
  EXPECT_EQ(TypeLetters(index), "IBBPBBIBBPI");
  const std::vector<std::int64_t> coded = CodedPictureOffsets(stream);
  const std::vector<std::size_t> coded_of_displayed = {0, 2, 3, 1, 5, 6, 4, 8, 9, 7, 10};
  ASSERT_EQ(index.pictures.size(), coded_of_displayed.size());
  for (std::size_t n = 0; n < coded_of_displayed.size(); ++n) {
    EXPECT_EQ(index.pictures[n].PictureOffset(), coded[coded_of_displayed[n]]) << "picture " << n;
  }

  ASSERT_EQ(index.gops.size(), 3u);
  const std::int64_t pack2 = static_cast<std::int64_t>(kFirstPayloadOffset + gop1.size());
  EXPECT_EQ(index.gops[1].offset, pack2 + kFirstPayloadOffset);
  EXPECT_EQ(index.gops[1].pack_offset, pack2);
  const std::vector<std::uint32_t> first_pictures = {0, 4, 10};
  const std::vector<std::uint32_t> counts = {4, 6, 1};
  const std::vector<bool> closed = {true, false, false};
  const std::vector<bool> broken = {false, false, true};
  const std::vector<std::uint32_t> sequence = {0, 0, 1};
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(index.gops[g].first_picture, first_pictures[g]) << "group " << g;
    EXPECT_EQ(index.gops[g].picture_count, counts[g]) << "group " << g;
    EXPECT_EQ(index.gops[g].closed, closed[g]) << "group " << g;
    EXPECT_EQ(index.gops[g].broken_link, broken[g]) << "group " << g;
    EXPECT_EQ(index.gops[g].sequence_header, sequence[g]) << "group " << g;
  }
  EXPECT_EQ(index.GopOf(6), &index.gops[1]);
  EXPECT_EQ(index.GopOf(10), &index.gops[2]);
  EXPECT_EQ(index.GopOf(11), nullptr);

  ASSERT_EQ(index.sequence_headers.size(), 2u);
  const SequenceHeaderEntry& first = index.sequence_headers[0];
  EXPECT_EQ(first.offset, kFirstPayloadOffset);
  EXPECT_EQ(first.pack_offset, 0);
  // It ends where the GOP header after it starts.
  EXPECT_EQ(first.end_offset, kFirstPayloadOffset + 12);
  EXPECT_EQ(first.width, 352);
  EXPECT_EQ(first.height, 240);
  EXPECT_EQ(first.rate_code, 4);
  EXPECT_EQ(index.sequence_headers[1].height, 288);
  EXPECT_EQ(index.sequence_headers[1].rate_code, 3);
}

struct PacketHeaderCase {
  std::string name;
  Bytes pack_header;
  Bytes packet_header;  // between the packet's length and its data
};

class PacketHeaders : public ::testing::TestWithParam<PacketHeaderCase> {};

TEST_P(PacketHeaders, PayloadStartsAfterTheHeader) {
  const PacketHeaderCase& c = GetParam();
  const Bytes video = SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI) + Filler(20, 0x33);
  const Bytes stream = c.pack_header + VideoPacketWith(c.packet_header, video) + PackHeader() +
                       VideoPacketWith(c.packet_header, PictureHeaderAt(1, kP) + Filler(20, 0x33));

  const PictureIndex index = IndexOf(stream);

  EXPECT_EQ(index.note, "");
  ASSERT_EQ(TypeLetters(index), "IP");
  const std::int64_t payload =
      static_cast<std::int64_t>(c.pack_header.size() + kPacketHeaderSize + c.packet_header.size());
  EXPECT_EQ(index.pictures[0].PictureOffset(), payload + 12 + 8);
  EXPECT_EQ(index.sequence_headers.at(0).offset, payload);
}

// MPEG-2 pack: '01' clock reference, mux rate, 5 reserved bits and 3 bits counting the stuffing bytes after it.
const Bytes kMpeg2PackHeader =
    StartCode(kPackCode) + Bytes{0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xFA, 0xFF, 0xFF};

INSTANTIATE_TEST_SUITE_P(
    Kinds, PacketHeaders,
    ::testing::Values(PacketHeaderCase{"NoTimeStamps", PackHeader(), {0x0F}},
                      PacketHeaderCase{"Stuffing", PackHeader(), {0xFF, 0xFF, 0xFF, 0x0F}},
                      PacketHeaderCase{"BufferSize", PackHeader(), {0x60, 0x2E, 0x0F}},
                      PacketHeaderCase{"PresentationTime", PackHeader(), {0x21, 0x00, 0x01, 0x00, 0x01}},
                      PacketHeaderCase{"StuffingBufferSizeAndBothTimes",
                                       PackHeader(),
                                       {0xFF, 0x60, 0x2E, 0x31, 0x00, 0x01, 0x00, 0x01, 0x11, 0x00, 0x01, 0x00, 0x01}},
                      PacketHeaderCase{
                          "Mpeg2PackAndPesHeader", kMpeg2PackHeader, {0x80, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01}}),
    [](const ::testing::TestParamInfo<PacketHeaderCase>& info) { return info.param.name; });

TEST(PictureIndex, FollowsTheFirstVideoStreamOnly) {
  constexpr std::uint8_t kSecondVideoStream = 0xE1;
  const Bytes stream =
      PackHeader() +
      Mpeg1VideoPacket(SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI), kSecondVideoStream) +
      Mpeg1VideoPacket(SequenceHeader() + GopHeader(true, false) + PictureHeaderAt(0, kI) + PictureHeaderAt(1, kP)) +
      Mpeg1VideoPacket(PictureHeaderAt(1, kB) + Filler(10, 0x33), kSecondVideoStream);

  const PictureIndex index = IndexOf(stream);

  EXPECT_EQ(TypeLetters(index), "IB");
  EXPECT_EQ(index.video_stream_code, kSecondVideoStream);
}

// Three packs of one picture each, as damage rows start from.
Bytes PackWithPicture(int number, std::size_t pack_size, int coding_type = 0) {
  const int type = coding_type != 0 ? coding_type : static_cast<int>(number == 0 ? kI : kP);
  Bytes video = PictureHeaderAt(number, type) + Filler(100, 0x33);
  if (number == 0) video = SequenceHeader() + GopHeader(true, false) + video;
  return Pack(Mpeg1VideoPacket(video), pack_size);
}

constexpr std::size_t kSmallPack = 200;
// Where a pack's picture header starts: after its pack header and its packet's header.
constexpr std::size_t kPictureInPack = kPackHeaderSize + kPacketHeaderSize + 1;
const Bytes kPack1 = PackWithPicture(0, kSmallPack);
const Bytes kPack2 = PackWithPicture(1, kSmallPack);
const Bytes kPack3 = PackWithPicture(2, kSmallPack);

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}
Bytes Head(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

std::vector<Bytes> SectorPacks() {
  return {PackWithPicture(0, kSectorUserDataSize), PackWithPicture(1, kSectorUserDataSize),
          PackWithPicture(2, kSectorUserDataSize)};
}
// A track's end: sectors of zero bytes after the stream.
std::vector<Bytes> SectorPacksThenEmptySectors() {
  std::vector<Bytes> sectors = SectorPacks();
  sectors.insert(sectors.end(), 2, Bytes(kSectorUserDataSize, 0x00));
  return sectors;
}
Bytes DatWithZeroedSector() {
  Bytes dat = DatFile(SectorPacks());
  std::fill_n(dat.begin() + kCdxaHeaderSize + kRawSectorSize, kRawSectorSize, 0x00);
  return dat;
}

struct DamageCase {
  std::string name;
  Bytes source;
  bool raw_sectors;
  std::size_t pictures;
  std::string note;                                       // a part of the expected note; empty: no note at all
  std::optional<std::uint32_t> cut_short = std::nullopt;  // the picture the file ends inside
  // Where the stream ends when only zero bytes follow it.
  std::optional<std::int64_t> stream_end = std::nullopt;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, LeavesWhatCanBeReadAndSaysWhere) {
  const DamageCase& c = GetParam();
  const PictureIndex index = IndexOf(c.source, c.raw_sectors);
  EXPECT_EQ(index.pictures.size(), c.pictures);
  if (c.note.empty()) {
    EXPECT_EQ(index.note, "");
  } else {
    EXPECT_NE(index.note.find(c.note), std::string::npos) << index.note;
  }
  EXPECT_EQ(index.cut_short_picture, c.cut_short);
  EXPECT_EQ(index.stream_end, c.stream_end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Damage,
    ::testing::Values(
        DamageCase{"Sound", kPack1 + kPack2 + kPack3 + StartCode(kEndCode), false, 3, ""},
        DamageCase{"ZeroStuffingBetweenPacks", kPack1 + Filler(40, 0x00) + kPack2 + kPack3, false, 3, ""},
        // A copy of a track with its empty sectors, and an end code added after them.
        DamageCase{"ZerosAndAnEndCodeAfterTheStream",
                   kPack1 + kPack2 + kPack3 + Filler(700, 0x00) + StartCode(kEndCode), false, 3, "", std::nullopt,
                   3 * kSmallPack},
        // The last pack's zero bytes after its packets are its own up to the size of the packs before it.
        DamageCase{"ZerosFillTheLastPackToThePackSize", kPack1 + kPack2 + PackWithPicture(2, 150) + Filler(300, 0x00),
                   false, 3, "", std::nullopt, 3 * kSmallPack},
        DamageCase{"EmptySectorsAfterTheStream", DatFile(SectorPacksThenEmptySectors()), true, 3, "", std::nullopt,
                   kCdxaHeaderSize + 3 * kRawSectorSize},
        DamageCase{"CutInsideTheLastPacket", Head(kPack1 + kPack2 + kPack3, 2 * kSmallPack + kPictureInPack + 30),
                   false, 3, "stream ends inside a packet at offset 412", 2},
        DamageCase{"CutInsideAPictureHeader", kPack1 + kPack2 + Head(kPack3, kPictureInPack + 5), false, 2,
                   "stream ends inside a packet"},
        DamageCase{"CutInsideAPackHeader", kPack1 + kPack2 + Head(kPack3, 7), false, 2,
                   "stream ends inside a pack header at offset 400", 1},
        DamageCase{"CutAfterAPackHeader", kPack1 + kPack2 + Head(kPack3, kPackHeaderSize), false, 2,
                   "stream ends after a pack header at offset 400", 1},
        DamageCase{"CutTwoBytesAfterAPackHeader", kPack1 + kPack2 + Head(kPack3, kPackHeaderSize + 2), false, 2,
                   "stream ends after a pack header at offset 400", 1},
        DamageCase{"EndCodeAfterAPackHeader", kPack1 + kPack2 + Head(kPack3, kPackHeaderSize) + StartCode(kEndCode),
                   false, 2, "", std::nullopt},
        DamageCase{"GarbageBetweenPacks", kPack1 + Filler(10, 0x55) + kPack2 + kPack3, false, 3,
                   "bytes that are no pack or packet at offset 200"},
        DamageCase{"PackHeaderMarkerBitsWrong", kPack1 + WithByte(kPack2, 4, 0x01) + kPack3, false, 2,
                   "damaged pack header at offset 200"},
        DamageCase{"PacketHeaderUnreadable", kPack1 + WithByte(kPack2, kPictureInPack - 1, 0x55) + kPack3, false, 2,
                   "damaged video packet header at offset 212"},
        DamageCase{"PictureOfCodingTypeSeven", kPack1 + PackWithPicture(1, kSmallPack, 7) + kPack3, false, 2,
                   "picture of unknown coding type at offset 219"},
        DamageCase{"Empty", {}, false, 0, "no video pictures found"},
        DamageCase{"NoVideo", Pack(AudioPacket(Filler(100, 0x55)), kSmallPack), false, 0, "no video pictures found"},
        DamageCase{"SoundSectors", DatFile(SectorPacks()), true, 3, ""},
        DamageCase{"ZeroedSector", DatWithZeroedSector(), true, 2, "sector without its sync pattern at offset 2396"},
        DamageCase{"FileEndsInsideASector",
                   Head(DatFile(SectorPacks()), kCdxaHeaderSize + 2 * kRawSectorSize + kSectorHeaderSize + 100), true,
                   3, "file ends inside a sector at offset 4748", 2}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// A sequence extension after a sequence header marks MPEG-2 video; other
// extensions (a picture's, say) do not.
TEST(PictureIndex, SequenceExtensionMarksMpeg2Video) {
  const Bytes sequence_extension = StartCode(kExtensionCode) + Bytes{0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  const Bytes picture_extension = StartCode(kExtensionCode) + Bytes{0x8F, 0xFF, 0xF3, 0x41, 0x80};
  const struct {
    const char* name;
    Bytes after_sequence_header;
    Bytes after_picture;
    bool mpeg2;
  } cases[] = {{"sequence extension", sequence_extension, {}, true},
               {"none", {}, {}, false},
               {"a picture's extension only", {}, picture_extension, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes video = SequenceHeader() + c.after_sequence_header + GopHeader(true, false) + PictureHeaderAt(0, kI) +
                        c.after_picture + Filler(20, 0x33);
    const PictureIndex index = IndexOf(PackHeader() + Mpeg1VideoPacket(video));
    ASSERT_EQ(index.sequence_headers.size(), 1u);
    EXPECT_EQ(index.sequence_headers[0].mpeg2, c.mpeg2);
    EXPECT_EQ(TypeLetters(index), "I");
  }
}

TEST(PictureIndex, CancelledIndexSaysSo) {
  const OpenFixture source(kPack1 + kPack2 + kPack3, false);
  const std::atomic<bool> cancel{true};
  const PictureIndex index = BuildPictureIndex(source.Source(), source.Geometry(), &cancel);
  EXPECT_TRUE(index.pictures.empty());
  EXPECT_EQ(index.note.rfind("cancelled at offset", 0), 0u) << index.note;
}

TEST(PictureIndex, ProgressEndsAtTheWholeFile) {
  const Bytes stream = kPack1 + kPack2 + kPack3;
  const OpenFixture source(stream, false);
  std::int64_t last_done = -1;
  std::int64_t last_total = -1;
  BuildPictureIndex(source.Source(), source.Geometry(), nullptr, [&](std::int64_t done, std::int64_t total) {
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  });
  EXPECT_EQ(last_done, static_cast<std::int64_t>(stream.size()));
  EXPECT_EQ(last_total, static_cast<std::int64_t>(stream.size()));
}

}  // namespace
}  // namespace splicery::picture_index_test
