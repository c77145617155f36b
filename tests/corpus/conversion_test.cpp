// Whole conversions of the corpus sources: the bytes they must hold, a
// clean decode to the source's pictures, and agreement with cdxa2mpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "clock_check.h"
#include "corpus_sources.h"
#include "dat_file.h"
#include "external_tools.h"
#include "media_probe.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

// Where two byte strings first differ, for failure messages.
std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at offset " + std::to_string(a - actual.begin());
}

class CorpusConversion : public ::testing::TestWithParam<CorpusSource> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    source_ = CorpusPath(GetParam());
    const std::filesystem::path engine_source = PrivateCopy(GetParam());
    target_ = engine_source.parent_path() / "whole.mpg";
    const CommandResult convert = RunCommand({CliPath().string(), "convert", engine_source.string(), target_.string()});
    ASSERT_EQ(convert.exit_status, 0) << convert.out << convert.err;
  }

  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  std::filesystem::path source_;
  std::filesystem::path target_;
};

TEST_P(CorpusConversion, HoldsTheStreamFromItsFirstPackThenTheEndCode) {
  std::vector<std::uint8_t> expected;
  if (GetParam().is_dat) {
    const std::optional<DatFile> dat = DatFile::Read(source_);
    ASSERT_TRUE(dat);
    ASSERT_GE(dat->FirstPackSector(), 0);
    expected = dat->UserDataFrom(dat->FirstPackSector());
  } else {
    // Each plain corpus stream starts with its first pack.
    expected = TempFolder::Read(source_);
  }
  expected.insert(expected.end(), kEndCodeBytes.begin(), kEndCodeBytes.end());
  const std::vector<std::uint8_t> converted = TempFolder::Read(target_);
  EXPECT_TRUE(converted == expected) << FirstDifference(converted, expected);
}

// Its end code comes after the last pack, as it always has: a player takes
// the stream, though a disc's track would want it inside that pack.
TEST_P(CorpusConversion, KeepsToTheClockWhereTheSourceDoes) {
  EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target_, {source_}, {"Video CD end code outside its last pack"}), "");
}

TEST_P(CorpusConversion, DecodesWithoutErrorToTheSourcesPictures) {
  const DecodedMedia converted = DecodeMedia(target_);
  EXPECT_EQ(converted.exit_status, 0);
  EXPECT_EQ(converted.messages, "");
  const DecodedMedia original = DecodeCorpusSource(source_);
  ASSERT_FALSE(original.video_frames.empty());
  EXPECT_EQ(converted.video_frames.size(), original.video_frames.size());
  EXPECT_TRUE(converted.video_frames == original.video_frames) << "the pictures differ from the source's";
}

INSTANTIATE_TEST_SUITE_P(Sources, CorpusConversion, ::testing::ValuesIn(CorpusSources()),
                         [](const auto& info) { return SourceName(info.param); });

// cdxa2mpeg writes the user data of the sectors from the first to the last
// that are not empty; the conversion holds the same bytes, and only empty
// sectors' zeros and the end code besides.
class CorpusDatConversion : public CorpusConversion {};

TEST_P(CorpusDatConversion, HoldsWhatCdxa2mpegExtracts) {
  if (!ToolAvailable("cdxa2mpeg")) GTEST_SKIP() << "cdxa2mpeg is not installed";
  const std::filesystem::path peer_target = target_.parent_path() / "cdxa2mpeg.mpg";
  const CommandResult peer = RunCommand({"cdxa2mpeg", source_.string(), peer_target.string()});
  ASSERT_EQ(peer.exit_status, 0) << peer.err;
  const std::vector<std::uint8_t> extracted = TempFolder::Read(peer_target);
  const std::vector<std::uint8_t> converted = TempFolder::Read(target_);
  ASSERT_FALSE(extracted.empty());
  ASSERT_GE(converted.size(), extracted.size() + kEndCodeBytes.size());
  EXPECT_TRUE(std::equal(extracted.begin(), extracted.end(), converted.begin()))
      << FirstDifference(std::vector<std::uint8_t>(converted.begin(), converted.begin() + extracted.size()), extracted);
  EXPECT_TRUE(std::all_of(converted.begin() + extracted.size(), converted.end() - kEndCodeBytes.size(),
                          [](std::uint8_t byte) { return byte == 0; }))
      << "the conversion holds data after what cdxa2mpeg extracts";
  EXPECT_TRUE(fixture::EndsWithEndCode(converted));
}

std::vector<CorpusSource> DatSources() {
  std::vector<CorpusSource> dats;
  std::copy_if(CorpusSources().begin(), CorpusSources().end(), std::back_inserter(dats),
               [](const CorpusSource& source) { return source.is_dat; });
  return dats;
}

INSTANTIATE_TEST_SUITE_P(Sources, CorpusDatConversion, ::testing::ValuesIn(DatSources()),
                         [](const auto& info) { return SourceName(info.param); });

}  // namespace
}  // namespace splicery::corpus
