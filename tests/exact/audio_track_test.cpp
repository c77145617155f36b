// The audio frames an exact cut keeps, by the times their packets' stamps give them.
#include "exact/audio_track.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

// Layer II, 128 kbit/s, 48 kHz: 384 bytes and 2160 ticks a frame.
constexpr std::int64_t kFrameSize = 384;
constexpr double kFrameTicks = 2160;

// Five whole frames and half of a sixth, the third stamped at 10000.
AudioTrack FiveAndAHalfFrames() {
  const Bytes frame = Bytes{0xFF, 0xFD, 0x84, 0x04} + fixture::Filler(380, 0x11);
  Bytes bytes;
  for (int i = 0; i < 5; ++i) bytes += frame;
  bytes += Bytes(frame.begin(), frame.begin() + kFrameSize / 2);
  AudioTrack track;
  track.walker.Append(bytes);
  track.walker.Finish();
  track.stamped.push_back({2 * kFrameSize - 10, 3 * kFrameSize - 10, 10000});
  track.TimeFrames();
  return track;
}

TEST(AudioTrack, StampGoesToTheFirstFrameStartingInItsPacketAndSpreadsBothWays) {
  const AudioTrack track = FiveAndAHalfFrames();
  ASSERT_EQ(track.times.size(), 6u);
  for (std::size_t i = 0; i < track.times.size(); ++i) {
    ASSERT_TRUE(track.times[i]);
    EXPECT_DOUBLE_EQ(*track.times[i], 10000 + (static_cast<double>(i) - 2) * kFrameTicks) << "frame " << i;
  }
  const auto first = track.FirstFrameIn(kFrameSize + 1, 3 * kFrameSize);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first, 2u);
  EXPECT_FALSE(track.FirstFrameIn(kFrameSize + 1, 2 * kFrameSize)) << "no frame starts in that range";
}

struct ChoiceCase {
  const char* name;
  std::optional<double> video_start;
  std::optional<double> video_end;
  std::int64_t first_frame;
  std::int64_t frames_kept;
};

TEST(AudioTrack, KeepsWholeFramesAroundTheVideo) {
  const ChoiceCase cases[] = {
      // Frame 1 (7840) starts within a frame of 9000; frame 3 (12160) is the last before 14000.
      {"both ends", 9000, 14000, 1, 3},
      // The half frame at the end stays out.
      {"to the end", 9000, std::nullopt, 1, 4},
      {"no video time", std::nullopt, std::nullopt, 0, 5},
      // Past every frame: nothing chosen, nothing kept.
      {"video after the audio", 30000, 40000, 0, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    AudioTrack track = FiveAndAHalfFrames();
    track.ChooseFrames(c.video_start, c.video_end);
    EXPECT_EQ(track.keep_from, c.first_frame * kFrameSize);
    EXPECT_EQ(track.keep_to, (c.first_frame + c.frames_kept) * kFrameSize);
  }
}

}  // namespace
}  // namespace splicery
