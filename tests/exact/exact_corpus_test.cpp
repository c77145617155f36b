// Exact cuts of the corpus, checked by decoding: no decoder message, the
// pictures decoded are the source's own from the I picture the cut starts
// with through the last one asked for (and at most the one anchor picture
// that last one needs), and the audio starts with the first picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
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

// The earliest frame a stream ("v:0", "a:0") decodes to: its time and, for
// audio, how long a frame lasts, in seconds.
struct EarliestFrame {
  double time = 0;
  double frame_length = 0;
};

std::optional<EarliestFrame> EarliestDecodedFrame(const std::filesystem::path& file, const char* stream) {
  const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                          "frame=best_effort_timestamp_time,nb_samples:stream=sample_rate", "-of",
                                          "default=nw=1", file.string()});
  std::optional<EarliestFrame> earliest;
  double samples = 0;
  double rate = 0;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (value.empty() || value == "N/A") continue;
    if (key == "best_effort_timestamp_time") {
      const double time = std::stod(value);
      if (!earliest || time < earliest->time) earliest = EarliestFrame{time, 0};
    } else if (key == "nb_samples" && samples == 0) {
      samples = std::stod(value);
    } else if (key == "sample_rate" && rate == 0) {
      rate = std::stod(value);
    }
  }
  if (earliest && rate > 0) earliest->frame_length = samples / rate;
  return earliest;
}

class ExactCorpusCut : public ::testing::TestWithParam<std::tuple<CorpusSource, Range>> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  // Cuts the source as the range asks, into `target`; sets the source's
  // picture count, the last picture and the I picture the cut must start with.
  void Cut() {
    const auto& [source, range] = GetParam();
    const std::filesystem::path engine_source = PrivateCopy(source);
    const std::string types = PictureTypes(engine_source);
    original = VideoChecksums(CorpusPath(source));
    ASSERT_EQ(types.size(), original.size()) << "the index and the decoder count different pictures";
    const int pictures = static_cast<int>(types.size());
    const auto [start, asked_end] = range.frames(pictures);
    end = asked_end < 0 ? pictures - 1 : asked_end;
    intra = start;
    while (types[static_cast<std::size_t>(intra)] != 'I') --intra;
    trace = "exact cut from " + std::to_string(start) + " (I picture " + std::to_string(intra) + ") to " +
            std::to_string(end) + " of " + std::to_string(pictures);

    target = engine_source.parent_path() / "cut.mpg";
    std::vector<std::string> command = {CliPath().string(), "cut",     engine_source.string(),
                                        target.string(),    "--start", std::to_string(start),
                                        "--exact"};
    if (asked_end >= 0) command.insert(command.end(), {"--end", std::to_string(asked_end)});
    const CommandResult cut = RunCommand(command);
    ASSERT_EQ(cut.exit_status, 0) << trace << cut.out << cut.err;
    EXPECT_NE(cut.out.find("[INFO] Exact cut: from I picture " + std::to_string(intra) + " ("), std::string::npos)
        << trace << cut.out;
  }

  std::vector<std::string> original;  // the source's video frame checksums
  int intra = 0;
  int end = 0;
  std::string trace;
  std::filesystem::path target;
};

TEST_P(ExactCorpusCut, DecodesCleanlyAsTheSourcesPictures) {
  ASSERT_NO_FATAL_FAILURE(Cut());
  SCOPED_TRACE(trace);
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

// Muxers send audio ahead of video: the frames for the first picture's time
// may lie before the pack the cut starts with.
TEST_P(ExactCorpusCut, AudioStartsWithinAFrameOfTheFirstPicture) {
  ASSERT_NO_FATAL_FAILURE(Cut());
  SCOPED_TRACE(trace);
  const std::optional<EarliestFrame> picture = EarliestDecodedFrame(target, "v:0");
  const std::optional<EarliestFrame> audio = EarliestDecodedFrame(target, "a:0");
  ASSERT_TRUE(picture && audio) << "no picture or no audio frame decoded";
  ASSERT_GT(audio->frame_length, 0);
  EXPECT_LE(std::abs(audio->time - picture->time), audio->frame_length + 1e-6)
      << "first picture at " << picture->time << " s, first audio frame at " << audio->time << " s";
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExactCorpusCut,
                         ::testing::Combine(::testing::ValuesIn(ExactSources()), ::testing::ValuesIn(Ranges())),
                         [](const auto& info) {
                           return SourceName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace splicery::corpus
