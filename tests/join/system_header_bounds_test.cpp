// The system header of a joined stream covers every source's: the larger
// rate, audio and video bounds, the larger buffer of each stream, streams
// only a later source has; a header that cannot be read is passed over.
// Sources that all start with the same headers keep them as they are.
#include "join/system_header_bounds.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace splicery {
namespace {

using fixture::Bytes;

struct StreamBound {
  std::uint8_t stream;
  bool large_units;  // 1024 bytes a unit, else 128
  int units;
};

Bytes SystemHeaderOf(int rate_bound, int audio_bound, int video_bound, const std::vector<StreamBound>& streams) {
  Bytes body = {static_cast<std::uint8_t>(0x80 | rate_bound >> 15), static_cast<std::uint8_t>(rate_bound >> 7),
                static_cast<std::uint8_t>(rate_bound << 1 | 1),     static_cast<std::uint8_t>(audio_bound << 2),
                static_cast<std::uint8_t>(0xE0 | video_bound),      0xFF};
  for (const StreamBound& bound : streams) {
    body += Bytes{bound.stream, static_cast<std::uint8_t>(0xC0 | (bound.large_units ? 0x20 : 0) | bound.units >> 8),
                  static_cast<std::uint8_t>(bound.units)};
  }
  return fixture::WithLength(kSystemHeaderCode, body.size()) + body;
}

TEST(SystemHeaderBounds, CoverEverySourcesStreamsAndRates) {
  const Bytes video_cd = SystemHeaderOf(3528, 1, 1, {{0xE0, true, 46}, {0xC0, false, 32}});
  const Bytes larger = SystemHeaderOf(4000, 2, 1, {{0xE0, false, 2000}, {0xC1, false, 32}, {0xC0, false, 16}});
  const Bytes damaged = Bytes(video_cd.begin(), video_cd.end() - 2);
  const struct {
    const char* name;
    std::vector<Bytes> headers;
    Bytes expected;
  } cases[] = {
      {"one source", {video_cd}, video_cd},
      {"the same twice", {video_cd, video_cd}, video_cd},
      // 2000 units of 128 bytes are more than 46 of 1024.
      {"larger bounds and a new stream",
       {video_cd, larger},
       SystemHeaderOf(4000, 2, 1, {{0xE0, false, 2000}, {0xC0, false, 32}, {0xC1, false, 32}})},
      {"a damaged header passed over", {damaged, video_cd}, video_cd},
      {"none that can be read", {damaged}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CoveringSystemHeader(c.headers), c.expected);
  }
}

TEST(SystemHeaderBounds, SourcesAlikeKeepTheirHeadersOthersShareOneThatCoversThem) {
  // A Video CD stream's: the video's in its first pack, the audio's in its third.
  const Bytes video = SystemHeaderOf(3528, 0, 1, {{0xE0, true, 46}});
  const Bytes audio = SystemHeaderOf(3528, 1, 0, {{0xC0, false, 32}});
  const Bytes both = SystemHeaderOf(6627, 1, 1, {{0xE0, true, 230}, {0xC0, false, 32}});
  const struct {
    const char* name;
    std::vector<SystemHeaders> sources;
    SystemHeaders expected;
  } cases[] = {
      {"one Video CD source", {{video, audio}}, {video, audio}},
      {"Video CD sources alike", {{video, audio}, {video, audio}}, {video, audio}},
      {"a Video CD source and one header for both streams",
       {{video, audio}, {both}},
       // 230 units of 1024 bytes are 1840 of 128.
       {SystemHeaderOf(6627, 1, 1, {{0xE0, false, 1840}, {0xC0, false, 32}})}},
      {"the audio's header alone covered",
       {{video, audio}, {video}},
       {SystemHeaderOf(3528, 1, 1, {{0xE0, true, 46}, {0xC0, false, 32}})}},
      {"a source without one", {{}, {both}}, {both}},
      {"none", {{}, {}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinedSystemHeaders(c.sources), c.expected);
  }
}

}  // namespace
}  // namespace splicery
