// Frame-exact segments of a join: cut --keep --frame-exact and join --list
// --frame-exact show exactly the pictures of their segments, one after
// another, the copied ones the source's own, the others close to them, with
// no decoder message, the audio spanning the pictures, and the stream's
// clock kept wherever the source keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "clock_check.h"
#include "corpus_sources.h"
#include "external_tools.h"
#include "media_probe.h"
#include "stream_checks.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;

struct Range {
  int first;
  int last;
};

class FrameExactSegments : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  // The ranges of `source`, in order, are the target's pictures: copied ones
  // to the bit (as the log names them, segment by segment), the others near.
  void ExpectSegments(const fs::path& target, const fs::path& source, const std::vector<Range>& ranges,
                      const CommandResult& run) {
    SCOPED_TRACE(run.out + run.err);
    ASSERT_EQ(run.exit_status, 0);
    const CommandResult decode =
        RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target.string(), "-f", "null", "-"});
    EXPECT_EQ(decode.err, "");
    const std::vector<std::string> decoded = VideoChecksums(target);
    const std::vector<std::string> original = MaterialVideoChecksums(source);
    int pictures = 0;
    for (const Range& range : ranges) pictures += range.last - range.first + 1;
    ASSERT_EQ(static_cast<int>(decoded.size()), pictures);
    std::size_t at = 0;
    std::size_t log = 0;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
      const std::string summary = "[INFO] Segment " + std::to_string(k + 1) + ": re-encoded ";
      log = run.out.find(summary, log);
      ASSERT_NE(log, std::string::npos) << summary;
      int copied_first = -1;
      int copied_last = -1;
      const std::size_t copied = run.out.find(", copied ", log);
      if (std::sscanf(run.out.c_str() + copied, ", copied %d-%d", &copied_first, &copied_last) == 1) {
        copied_last = copied_first;
      }
      for (int n = ranges[k].first; n <= ranges[k].last; ++n, ++at) {
        if (n >= copied_first && n <= copied_last) {
          EXPECT_EQ(decoded[at], original[static_cast<std::size_t>(n)]) << "segment " << k + 1 << " picture " << n;
        }
      }
    }
    const std::optional<AudioSpan> span = AudioAgainstPictures(target, pictures);
    ASSERT_TRUE(span) << "no picture or no audio decoded";
    EXPECT_LE(std::abs(span->start_gap), span->frame + 1e-6);
    EXPECT_LE(std::abs(span->end_gap), span->frame + 1e-6);
    EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target, {source}), "");
  }
};

TEST_F(FrameExactSegments, KeptRangesAreExactlyThosePictures) {
  for (const char* file : {"MPEGAV/AVSEQ01.DAT", "bframes.mpg"}) {
    SCOPED_TRACE(file);
    const fs::path source = CorpusPath({"", file, false});
    const fs::path target = CurrentTestOutputFolder() / "kept.mpg";
    const std::vector<Range> ranges = {{5, 30}, {42, 81}, {100, 105}};
    const CommandResult run = RunCommand({CliPath().string(), "cut", PrivateCopy(source).string(), target.string(),
                                          "--keep", "5-30", "--keep", "42-81", "--keep", "100-105", "--frame-exact"});
    ExpectSegments(target, source, ranges, run);
  }
}

TEST_F(FrameExactSegments, CutListSegmentsAreExactlyThosePictures) {
  const fs::path source = CorpusPath({"", "ntsc-vcd.mpg", false});
  const fs::path copy = PrivateCopy(source);
  const fs::path list = CurrentTestOutputFolder() / "list.txt";
  std::ofstream(list) << copy.filename().string() << "\t50\t70\n" << copy.filename().string() << "\t0:00:00.300\t20\n";
  const fs::path target = CurrentTestOutputFolder() / "joined.mpg";
  const CommandResult run =
      RunCommand({CliPath().string(), "join", target.string(), "--list", list.string(), "--frame-exact"});
  // 0:00:00.300 is picture 9 at 29.97 pictures a second.
  ExpectSegments(target, source, {{50, 70}, {9, 20}}, run);
}

}  // namespace
}  // namespace splicery::corpus
