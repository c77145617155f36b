// Cuts of each corpus source at several frame ranges, checked by decoding.
//
// A cut has two junctions by design: its last picture, cut at a block
// boundary, and, in a DAT cut, its first picture, because the two lead-in
// sectors may hold the start of the source's first picture. Decoders may
// complain there (and about audio frames cut at either end). Between the
// junctions every decoded picture must be the source's own picture, in the
// source's order: a damaged or missing picture anywhere else is a fault. The
// pictures are compared by checksum of the decoded frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "corpus_analysis.h"
#include "corpus_sources.h"
#include "dat_file.h"
#include "external_tools.h"
#include "media_probe.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

// End frames this close to the total copy to the end of the source.
constexpr int kFramesCountedToEnd = 3;

struct FrameRange {
  int start;
  int end;
};

struct CutRange {
  std::string name;
  // From the source's estimated frame count and its longest group of pictures.
  std::function<FrameRange(int total, int gop)> frames;
};

void PrintTo(const CutRange& range, std::ostream* out) { *out << range.name; }

const std::vector<CutRange>& CutRanges() {
  static const std::vector<CutRange> ranges = {
      {"NearStartToInside",
       [](int total, int) {
         return FrameRange{1, total / 3};
       }},
      {"NearStartToEnd",
       [](int total, int) {
         return FrameRange{3, total};
       }},
      {"MiddleToInside",
       [](int total, int gop) {
         return FrameRange{total / 2, total / 2 + 2 * gop};
       }},
      {"MiddleToEnd",
       [](int total, int) {
         return FrameRange{total / 2, total};
       }},
      // Early enough that an intra picture still follows the start.
      {"NearEndToEnd",
       [](int total, int gop) {
         return FrameRange{total - 2 * gop, total};
       }},
      {"StartToInside",
       [](int total, int) {
         return FrameRange{0, total / 2};
       }},
  };
  return ranges;
}

// The most pictures from one intra picture to the next (or to the end).
int LongestGroupOfPictures(const std::string& picture_types) {
  int longest = 0;
  std::size_t group_start = 0;
  for (std::size_t i = 1; i <= picture_types.size(); ++i) {
    if (i == picture_types.size() || picture_types[i] == 'I') {
      longest = std::max(longest, static_cast<int>(i - group_start));
      group_start = i;
    }
  }
  return longest;
}

class CorpusCut : public ::testing::TestWithParam<std::tuple<CorpusSource, CutRange>> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }

  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }
};

TEST_P(CorpusCut, DecodesAsTheSourceBetweenItsJunctions) {
  const auto& [source, range] = GetParam();
  const std::filesystem::path source_path = CorpusPath(source);
  const std::filesystem::path engine_source = PrivateCopy(source);
  const std::optional<SourceFacts> facts = AnalyzeFile(engine_source);
  ASSERT_TRUE(facts);
  const std::optional<VideoFormat> format = ProbeVideoFormat(source_path);
  ASSERT_TRUE(format);
  const DecodedMedia original = DecodeCorpusSource(source_path);
  ASSERT_FALSE(original.video_frames.empty());
  const int gop = LongestGroupOfPictures(original.picture_types);
  const FrameRange frames = range.frames(facts->TotalFrames, gop);
  SCOPED_TRACE("cut from frame " + std::to_string(frames.start) + " to " + std::to_string(frames.end) + " of " +
               std::to_string(facts->TotalFrames) + ", longest group of pictures " + std::to_string(gop));

  const std::filesystem::path target = engine_source.parent_path() / "cut.mpg";
  const CommandResult cut = RunCommand({CliPath().string(), "cut", engine_source.string(), target.string(), "--start",
                                        std::to_string(frames.start), "--end", std::to_string(frames.end)});
  ASSERT_EQ(cut.exit_status, 0) << cut.out << cut.err;
  EXPECT_EQ(cut.out.find("Can't find I frame"), std::string::npos) << cut.out;
  EXPECT_TRUE(fixture::EndsWithEndCode(TempFolder::Read(target)));

  const DecodedMedia decoded = DecodeMedia(target);
  EXPECT_EQ(decoded.exit_status, 0) << decoded.messages;
  ASSERT_FALSE(decoded.picture_types.empty());
  EXPECT_EQ(decoded.picture_types.front(), 'I') << "the first decoded picture is not intra-coded";

  // The pictures between the junctions: a run of the source's pictures.
  const bool copies_to_end = frames.end > facts->TotalFrames - kFramesCountedToEnd;
  const std::size_t front_junction = source.is_dat && frames.start != 0 ? 1 : 0;
  const std::size_t back_junction = copies_to_end ? 0 : 1;
  ASSERT_GT(decoded.video_frames.size(), front_junction + back_junction);
  const std::vector<std::string> inner(decoded.video_frames.begin() + static_cast<std::ptrdiff_t>(front_junction),
                                       decoded.video_frames.end() - static_cast<std::ptrdiff_t>(back_junction));
  const auto found = std::find(original.video_frames.begin(), original.video_frames.end(), inner.front());
  ASSERT_NE(found, original.video_frames.end())
      << "decoded picture " << front_junction << " of the cut is none of the source's pictures";
  const std::size_t first = static_cast<std::size_t>(found - original.video_frames.begin());
  EXPECT_EQ(original.picture_types[first], 'I') << "the cut starts at source picture " << first;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (first + i >= original.video_frames.size() || inner[i] != original.video_frames[first + i]) {
      ADD_FAILURE() << "decoded picture " << front_junction + i << " of the cut is not source picture " << first + i
                    << ": a damaged or missing picture away from the junctions";
      break;
    }
  }
  const std::size_t last = first + inner.size() - 1;

  // Frame numbers count a DAT's empty lead-in sectors as playing time.
  double lead_in_frames = 0;
  if (source.is_dat) {
    const std::optional<DatFile> dat = DatFile::Read(source_path);
    ASSERT_TRUE(dat);
    lead_in_frames = dat->LeadingEmptySectors() / DatFile::kSectorsPerSecond * format->frame_rate;
  }
  // Positions come from the mux rate, not from the pictures: allow a few percent.
  const double slack = 3 + 0.03 * static_cast<double>(original.video_frames.size());
  const double expected_first = std::max(0.0, frames.start - lead_in_frames);
  EXPECT_GE(static_cast<double>(first), expected_first - slack);
  EXPECT_LE(static_cast<double>(first), expected_first + gop + slack) << "more than a group of pictures late";
  if (copies_to_end) {
    EXPECT_EQ(last, original.video_frames.size() - 1) << "a cut to the end stops short of the source's last picture";
  } else {
    EXPECT_NEAR(static_cast<double>(last), frames.end - lead_in_frames, slack + 1);
  }

  const double video_seconds = static_cast<double>(decoded.video_frames.size()) / format->frame_rate;
  EXPECT_NEAR(decoded.audio_seconds, video_seconds, gop / format->frame_rate + 0.25) << "audio lost in the cut";
}

INSTANTIATE_TEST_SUITE_P(Ranges, CorpusCut,
                         ::testing::Combine(::testing::ValuesIn(CorpusSources()), ::testing::ValuesIn(CutRanges())),
                         [](const auto& info) {
                           return SourceName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace splicery::corpus
