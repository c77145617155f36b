#include <gtest/gtest.h>

#include "engine_run.h"
#include "faithful/cut_positions.h"
#include "vcd_packs.h"

namespace splicery {
namespace {

using fixture::AudioPack;
using fixture::Bytes;
using fixture::EndCode;
using fixture::PictureType;
using fixture::VideoPack;

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

Bytes From(const Bytes& bytes, std::size_t from) { return Slice(bytes, from, bytes.size() - from); }

// Analyses the source and cuts from frame 1 (the estimate is the first pack) to the end.
struct CutFromFrameOne {
  EngineRun run;
  explicit CutFromFrameOne(const Bytes& source) : run(source) {
    // Analysis has to come first, as Write takes the frame count it finds as the end frame.
    EXPECT_EQ(run.Analyze(), EngineStatus::Completed);
    EXPECT_EQ(run.Write("1", std::to_string(run.facts.TotalFrames)), EngineStatus::Completed);
  }
  Bytes Target() const { return run.Target(); }
  const std::vector<std::string>& Log() const { return run.host.writing_log; }
};

// Sector 1 is written although it is a P pack, while the audio in sector 2 lies before the start
// and is dropped. The start is sector 3, at 44 + 3 * 2352 = 7100, and the total is 4648 + 6972 + 4
// = 11624 bytes.
TEST(CutLeadIn, DatSourcesGetTheFirstTwoSectorsOfUserData) {
  // RIFF | sector 0: head pack | 1: P pack | 2: audio | 3: I pack | 4: P pack | 5: audio
  const std::vector<Bytes> packs = {fixture::HeadPack(),           VideoPack(PictureType::Predicted), AudioPack(),
                                    VideoPack(PictureType::Intra), VideoPack(PictureType::Predicted), AudioPack()};
  CutFromFrameOne cut(fixture::DatFile(packs));
  EXPECT_EQ(cut.Target(), fixture::Joined({packs[0], packs[1], packs[3], packs[4], packs[5]}) + EndCode());
  EXPECT_EQ(cut.Log().at(1), "[INFO] Start Position: " + std::to_string(44 + 3 * 2352));
  EXPECT_EQ(cut.Log().back(), "[INFO] Wrote " + std::to_string(4648 + 3 * 2324 + 4) + " bytes");
}

TEST(CutLeadIn, KeepsTheSequenceHeaderAndPadsTheRestOfTheFirstVideoPacket) {
  // pack | system header (12) | video packet of 2028 bytes: sequence header,
  // 128 bytes, GOP header at data offset 140, I picture | padding to 2324
  const Bytes data = fixture::SequenceHeader() + fixture::Filler(128, 0x55) + fixture::GroupOfPicturesHeader() +
                     fixture::PictureHeader(PictureType::Intra) + fixture::Filler(2028 - 140 - 16, 0x66);
  ASSERT_EQ(data.size(), 2028u);
  const Bytes head = fixture::Pack(fixture::SystemHeader(12) + fixture::VideoPacket(data), 2324);
  const Bytes rest = fixture::Joined({VideoPack(PictureType::Intra), AudioPack(), AudioPack()});
  CutFromFrameOne cut(head + rest);

  // The 2028 - 140 = 1888 bytes from the GOP header on become one padding packet: 6 bytes of start
  // code and length, then 0x075A = 1882 bytes, the 0x0F and 1881 of filler. The lead-in so keeps
  // its size.
  const Bytes padding = Bytes{0x00, 0x00, 0x01, 0xBE, 0x07, 0x5A, 0x0F} + fixture::Filler(1881);
  const Bytes lead_in = Slice(head, 0, 30) + Bytes{0x00, 0x00, 0x01, 0xE0, 0x00, 140} + Slice(data, 0, 140) + padding;
  ASSERT_EQ(lead_in.size(), 30u + 6 + 2028);
  EXPECT_EQ(cut.Target(), lead_in + rest + EndCode());
  EXPECT_EQ(cut.Log().at(1), "[INFO] Start Position: 2324");
}

TEST(CutLeadIn, WithoutAVideoPacketAfterTheSystemHeaderCopiesWholePacksFromTheHead) {
  // pack | system header | audio packet ...: the head is copied up to the
  // first pack at or after 2048, so the last pack copied is whole.
  const struct {
    const char* name;
    std::size_t pack_size;
  } cases[] = {
      {"2048-byte packs: exactly 2048 bytes", 2048},
      {"2324-byte packs: the whole first pack", 2324},
  };
  for (const auto& c : cases) {
    const Bytes head =
        fixture::Pack(fixture::SystemHeader(12) + fixture::AudioPacket(fixture::Filler(100)), c.pack_size);
    const Bytes rest = fixture::Joined({AudioPack(c.pack_size), VideoPack(PictureType::Intra, c.pack_size),
                                        AudioPack(c.pack_size), AudioPack(c.pack_size)});
    const Bytes sequence = fixture::Pack(fixture::VideoPacket(fixture::SequenceHeader()), c.pack_size);
    const Bytes source = head + sequence + rest;
    CutFromFrameOne cut(source);
    const Bytes expected = Slice(source, 0, 30) + Slice(source, 0, c.pack_size) + From(source, 3 * c.pack_size);
    EXPECT_EQ(cut.Target(), expected + EndCode()) << c.name;
  }
}

// With no system header there is no lead-in, so not even the sequence header at offset 0 reaches
// the target.
TEST(CutLeadIn, WithoutASystemHeaderStartsAtTheChosenPack) {
  const Bytes source = fixture::Joined({fixture::Pack(fixture::VideoPacket(fixture::SequenceHeader()), 2324),
                                        AudioPack(), VideoPack(PictureType::Intra), AudioPack(), AudioPack()});
  CutFromFrameOne cut(source);
  EXPECT_EQ(cut.Target(), From(source, 2 * 2324) + EndCode());
}

TEST(CutLeadIn, AnEndBeforeTheStartWritesTheLeadInAndTheEndCode) {
  // Enough sectors for a frame count well above the end frame -1.
  std::vector<Bytes> packs = {fixture::HeadPack(), VideoPack(PictureType::Intra)};
  packs.resize(40, AudioPack());
  EngineRun run(fixture::DatFile(packs));
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  ASSERT_EQ(run.Write("1", "-1"), EngineStatus::Completed);
  // Both sectors come from the lead-in alone; no pack is copied from the start position on, and no
  // progress is reported. 2 * 2324 + 4 gives 4652.
  EXPECT_EQ(run.Target(), packs[0] + packs[1] + EndCode());
  EXPECT_EQ(run.host.writing_log.back(), "[INFO] Wrote 4652 bytes");
  EXPECT_TRUE(run.host.progress.empty());
}

// Headers whose lengths do not fit the 3000-byte work buffer, or leave no
// room for a padding packet, are copied unchanged.
TEST(CutLeadIn, CopiesUnchangedWhatCannotBeRewrittenSafely) {
  // `length` must be at least 12, the size of the sequence header, and `gop` at most `length`, or
  // the unsigned subtractions wrap.
  const auto video_data_with_gop_at = [](std::size_t length, std::size_t gop) {
    Bytes data = fixture::SequenceHeader() + fixture::Filler(length - 12, 0x44);
    // A GOP header at `length` is none at all.
    std::copy_n(fixture::GroupOfPicturesHeader().begin(), std::min<std::size_t>(4, length - gop), data.begin() + gop);
    return data;
  };
  const struct {
    const char* name;
    std::size_t system_header_length;
    Bytes video_data;
  } cases[] = {
      {"a system header of 5000 bytes", 5000, video_data_with_gop_at(200, 200)},
      {"a first video packet of 4000 bytes", 12, video_data_with_gop_at(4000, 100)},
      {"a first video packet of 3 bytes", 12, Bytes{0x00, 0x00, 0x01}},
      {"a GOP header 6 bytes before the packet end", 12, video_data_with_gop_at(300, 294)},
      {"a GOP header 5 bytes before the packet end", 12, video_data_with_gop_at(300, 295)},
  };
  for (const auto& c : cases) {
    const Bytes first_packets = fixture::SystemHeader(c.system_header_length) + fixture::VideoPacket(c.video_data);
    const Bytes head = fixture::Pack(first_packets, std::max<std::size_t>(first_packets.size() + 30, 2324));
    const Bytes sequence = fixture::Pack(fixture::VideoPacket(fixture::SequenceHeader()), 2324);
    const Bytes rest = fixture::Joined({VideoPack(PictureType::Intra), AudioPack(), AudioPack()});
    CutFromFrameOne cut(head + sequence + rest);
    // The slice stops at the end of the video packet, so neither the padding behind it nor the
    // sequence pack is expected.
    EXPECT_EQ(cut.Target(), Slice(head, 0, 12 + first_packets.size()) + rest + EndCode()) << c.name;
  }
}

// Seven bytes just hold a padding packet: six of start code and length, and the single 0x0F. The
// video length drops from 300 to 293, which is 0x0125, and 293 + 7 fills the same 300 bytes.
TEST(CutLeadIn, AGopHeaderSevenBytesBeforeTheEndLeavesAOneBytePaddingPacket) {
  Bytes data = fixture::SequenceHeader() + fixture::Filler(300 - 12, 0x44);
  std::copy(kGopStartCode.begin(), kGopStartCode.end(), data.begin() + 293);
  const Bytes head = fixture::Pack(fixture::SystemHeader(12) + fixture::VideoPacket(data), 2324);
  const Bytes rest = fixture::Joined({VideoPack(PictureType::Intra), AudioPack(), AudioPack()});
  CutFromFrameOne cut(head + rest);
  const Bytes lead_in = Slice(head, 0, 30) + Bytes{0x00, 0x00, 0x01, 0xE0, 0x01, 0x25} + Slice(data, 0, 293) +
                        Bytes{0x00, 0x00, 0x01, 0xBE, 0x00, 0x01, 0x0F};
  EXPECT_EQ(cut.Target(), lead_in + rest + EndCode());
}

}  // namespace
}  // namespace splicery
