// Audio frame headers and the frames found in bytes fed packet by packet.
#include "mpeg/audio_frames.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

struct AudioHeaderCase {
  const char* name;
  Bytes header;
  std::optional<int> length;
};

class AudioHeaderTest : public ::testing::TestWithParam<AudioHeaderCase> {};

TEST_P(AudioHeaderTest, GivesTheFrameLength) {
  const AudioHeaderCase& c = GetParam();
  const std::optional<AudioFrameHeader> header = ParseAudioFrameHeader(c.header.data(), c.header.size());
  ASSERT_EQ(header.has_value(), c.length.has_value());
  if (header) {
    EXPECT_EQ(header->length, *c.length);
  }
}

// FF F? : sync, MPEG-1, layer (II = 10, I = 11), no CRC | bit rate index, sample rate index, padding bit | mode
INSTANTIATE_TEST_SUITE_P(Cases, AudioHeaderTest,
                         ::testing::Values(AudioHeaderCase{"LayerII224k44k", {0xFF, 0xFD, 0xB0, 0x04}, 731},
                                           AudioHeaderCase{"LayerII224k44kPadded", {0xFF, 0xFD, 0xB2, 0x04}, 732},
                                           AudioHeaderCase{"LayerII128k48k", {0xFF, 0xFD, 0x84, 0x04}, 384},
                                           AudioHeaderCase{"LayerI384k32k", {0xFF, 0xFF, 0xC8, 0x04}, 576},
                                           AudioHeaderCase{"FreeBitRate", {0xFF, 0xFD, 0x04, 0x04}, std::nullopt},
                                           AudioHeaderCase{"BadBitRate", {0xFF, 0xFD, 0xF4, 0x04}, std::nullopt},
                                           AudioHeaderCase{"BadSampleRate", {0xFF, 0xFD, 0xBC, 0x04}, std::nullopt},
                                           AudioHeaderCase{"Mpeg2LowRate", {0xFF, 0xF5, 0xB4, 0x04}, std::nullopt},
                                           AudioHeaderCase{"ShortRead", {0xFF, 0xFD, 0xB4}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// One 384-byte frame: layer II, 128 kbit/s, 48 kHz.
Bytes Frame() { return Bytes{0xFF, 0xFD, 0x84, 0x04} + fixture::Filler(380, 0x11); }

TEST(AudioFrameWalker, FindsFramesBehindAPartialOneAcrossPieces) {
  // 100 bytes of an earlier frame's tail | three frames | half a frame; fed in 250-byte pieces.
  const Bytes frame = Frame();
  const Bytes bytes = fixture::Filler(100, 0x22) + frame + frame + frame + Bytes(frame.begin(), frame.begin() + 192);
  AudioFrameWalker walker;
  for (std::size_t at = 0; at < bytes.size(); at += 250) {
    walker.Append(std::span(bytes).subspan(at, std::min<std::size_t>(250, bytes.size() - at)));
  }
  walker.Finish();
  ASSERT_EQ(walker.Frames().size(), 4u) << "the half frame counts as started; its end is past the bytes fed";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(walker.Frames()[i].position, static_cast<std::int64_t>(100 + 384 * i));
  EXPECT_GT(walker.Frames()[3].position + walker.Frames()[3].length, walker.BytesFed());
}

TEST(AudioFrameWalker, ASyncWordInsideAFrameIsNotAFrame) {
  // A lone header-like pattern with no frame after it where its length says, then two real frames.
  const Bytes bytes = Bytes{0xFF, 0xFD, 0x84, 0x04} + fixture::Filler(50, 0x33) + Frame() + Frame();
  AudioFrameWalker walker;
  walker.Append(bytes);
  walker.Finish();
  ASSERT_EQ(walker.Frames().size(), 2u);
  EXPECT_EQ(walker.Frames()[0].position, 54);
}

}  // namespace
}  // namespace splicery
