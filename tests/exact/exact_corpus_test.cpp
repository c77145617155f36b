// Exact cuts of the corpus, checked by decoding: no decoder message, and
// the pictures decoded are the source's own from the I picture the cut
// starts with through the last one asked for (and at most the one anchor
// picture that last one needs).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include "corpus_sources.h"
#include "external_tools.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

// Beside the corpus table: the stream with open groups of pictures and the generic muxer's stream.
const std::vector<CorpusSource>& ExactSources() {
  static const std::vector<CorpusSource> sources = [] {
    std::vector<CorpusSource> all = CorpusSources();
    all.push_back({"Bframes", "bframes.mpg", false});
    all.push_back({"Generic", "generic.mpg", false});
    return all;
  }();
  return sources;
}

struct Range {
  const char* name;
  // From the number of pictures; an end of -1 asks for none (the last picture).
  std::function<std::pair<int, int>(int pictures)> frames;
};

void PrintTo(const Range& range, std::ostream* out) { *out << range.name; }

const std::vector<Range>& Ranges() {
  static const std::vector<Range> ranges = {
      {"Start",
       [](int n) {
         return std::pair{0, n / 3};
       }},
      {"NearStart",
       [](int n) {
         return std::pair{1, n / 2};
       }},
      {"Middle",
       [](int n) {
         return std::pair{n / 2, n / 2 + 20};
       }},
      {"MiddleToLast",
       [](int n) {
         return std::pair{n / 2 - 1, n - 1};
       }},
      {"NearEndToEnd",
       [](int n) {
         return std::pair{n - 20, -1};
       }},
      {"OnePicture",
       [](int) {
         return std::pair{5, 5};
       }},
  };
  return ranges;
}

// Video frame checksums in the order decoded, every picture once.
std::vector<std::string> VideoChecksums(const std::filesystem::path& file) {
  const CommandResult decode = RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0",
                                           "-fps_mode", "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> sums;
  std::istringstream lines(decode.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    sums.push_back(line.substr(line.rfind(',') + 1));
    sums.back().erase(0, sums.back().find_first_not_of(' '));
  }
  return sums;
}

// One letter per picture in display order, from the picture index.
std::string PictureTypes(const std::filesystem::path& file) {
  const CommandResult listed = RunCommand({CliPath().string(), "frames", file.string()});
  std::string types;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string number;
    std::string type;
    if (fields >> number >> type && type.size() == 1 && number.find_first_not_of("0123456789") == std::string::npos) {
      types += type;
    }
  }
  return types;
}

class ExactCorpusCut : public ::testing::TestWithParam<std::tuple<CorpusSource, Range>> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }
};

TEST_P(ExactCorpusCut, DecodesCleanlyAsTheSourcesPictures) {
  const auto& [source, range] = GetParam();
  const std::filesystem::path engine_source = PrivateCopy(source);
  const std::string types = PictureTypes(engine_source);
  const std::vector<std::string> original = VideoChecksums(CorpusPath(source));
  ASSERT_EQ(types.size(), original.size()) << "the index and the decoder count different pictures";
  const int pictures = static_cast<int>(types.size());
  const auto [start, asked_end] = range.frames(pictures);
  const int end = asked_end < 0 ? pictures - 1 : asked_end;
  int intra = start;
  while (types[static_cast<std::size_t>(intra)] != 'I') --intra;
  SCOPED_TRACE("exact cut from " + std::to_string(start) + " (I picture " + std::to_string(intra) + ") to " +
               std::to_string(end) + " of " + std::to_string(pictures));

  const std::filesystem::path target = engine_source.parent_path() / "cut.mpg";
  std::vector<std::string> command = {
      CliPath().string(), "cut", engine_source.string(), target.string(), "--start", std::to_string(start), "--exact"};
  if (asked_end >= 0) command.insert(command.end(), {"--end", std::to_string(asked_end)});
  const CommandResult cut = RunCommand(command);
  ASSERT_EQ(cut.exit_status, 0) << cut.out << cut.err;
  EXPECT_NE(cut.out.find("[INFO] Exact cut: from I picture " + std::to_string(intra) + " ("), std::string::npos)
      << cut.out;
  EXPECT_TRUE(fixture::EndsWithEndCode(TempFolder::Read(target)));

  const CommandResult decode =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target.string(), "-f", "null", "-"});
  EXPECT_EQ(decode.err, "") << "the decoders complain about the cut (video or audio)";

  const std::vector<std::string> decoded = VideoChecksums(target);
  const auto wanted = static_cast<std::size_t>(end - intra + 1);
  ASSERT_GE(decoded.size(), wanted);
  ASSERT_LE(decoded.size(), wanted + 1) << "more than the one anchor picture the last one needs";
  for (std::size_t i = 0; i < wanted; ++i) {
    ASSERT_EQ(decoded[i], original[static_cast<std::size_t>(intra) + i]) << "decoded picture " << i;
  }
  if (decoded.size() > wanted) {
    EXPECT_NE(std::find(original.begin() + intra + static_cast<std::ptrdiff_t>(wanted), original.end(), decoded.back()),
              original.end())
        << "the extra picture is none of the source's pictures after the last one";
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExactCorpusCut,
                         ::testing::Combine(::testing::ValuesIn(ExactSources()), ::testing::ValuesIn(Ranges())),
                         [](const auto& info) {
                           return SourceName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace splicery::corpus
