// The analysis of each corpus source agrees with what ffprobe and the file
// itself say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "corpus_analysis.h"
#include "corpus_sources.h"
#include "dat_file.h"
#include "disc/cd_sector.h"
#include "media_probe.h"
#include "mpeg/stream_syntax.h"
#include "whole_file.h"

namespace splicery::corpus {
namespace {

class CorpusAnalysis : public ::testing::TestWithParam<CorpusSource> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    const std::optional<SourceFacts> facts = AnalyzeFile(PrivateCopy(GetParam()));
    ASSERT_TRUE(facts) << "the analysis did not complete";
    facts_ = *facts;
  }

  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  SourceFacts facts_;
};

TEST_P(CorpusAnalysis, PictureFormatAgreesWithFfprobe) {
  const std::optional<VideoFormat> format = ProbeVideoFormat(CorpusPath(GetParam()));
  ASSERT_TRUE(format);
  EXPECT_EQ(facts_.VideoWidth, format->width);
  EXPECT_EQ(facts_.VideoHeight, format->height);
  ASSERT_GE(facts_.FrameRateCode, 1);
  ASSERT_LE(facts_.FrameRateCode, 8);
  EXPECT_NEAR(kFrameRateTable[facts_.FrameRateCode], format->frame_rate, 0.001);
}

TEST_P(CorpusAnalysis, FindsTheFirstPack) {
  const std::filesystem::path path = CorpusPath(GetParam());
  EXPECT_EQ(facts_.IsDat, GetParam().is_dat ? 1 : 0);
  if (GetParam().is_dat) {
    const std::optional<DatFile> dat = DatFile::Read(path);
    ASSERT_TRUE(dat);
    // A copy from a disc has a 44-byte container header in front of its sectors.
    EXPECT_EQ(dat->FirstSectorOffset(), 44);
    EXPECT_EQ(facts_.DatDataStart, 44);
    // The stream starts in the first sector after the disc's empty lead-in sectors.
    ASSERT_GT(dat->LeadingEmptySectors(), 0);
    EXPECT_EQ(dat->FirstPackSector(), dat->LeadingEmptySectors());
    EXPECT_EQ(facts_.FirstPackPos, 44 + dat->FirstPackSector() * DatFile::kRawSectorSize + DatFile::kUserDataOffset);
  } else {
    const std::vector<char> bytes = ReadWholeFile<std::vector<char>>(path);
    const std::array<char, 4> pack_start = {0x00, 0x00, 0x01, static_cast<char>(0xBA)};
    const auto first_pack = std::search(bytes.begin(), bytes.end(), pack_start.begin(), pack_start.end());
    EXPECT_EQ(facts_.FirstPackPos, first_pack - bytes.begin());
  }
}

// The frame count is estimated from the size and the mux rate; on a disc
// image that is the playing time of all sectors, the empty ones included.
TEST_P(CorpusAnalysis, FrameCountMatchesThePlayingTime) {
  const std::filesystem::path path = CorpusPath(GetParam());
  const std::optional<VideoFormat> format = ProbeVideoFormat(path);
  ASSERT_TRUE(format);
  if (GetParam().is_dat) {
    const std::optional<DatFile> dat = DatFile::Read(path);
    ASSERT_TRUE(dat);
    EXPECT_NEAR(facts_.TotalFrames, dat->SectorCount() / DatFile::kSectorsPerSecond * format->frame_rate, 1.0);
  } else {
    const double decoded = static_cast<double>(DecodeCorpusSource(path).video_frames.size());
    EXPECT_NEAR(facts_.TotalFrames, decoded, std::max(2.0, decoded * 0.05));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, CorpusAnalysis, ::testing::ValuesIn(CorpusSources()),
                         [](const auto& info) { return SourceName(info.param); });

}  // namespace
}  // namespace splicery::corpus
