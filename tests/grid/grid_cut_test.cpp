// Exact cuts at the start, in the middle and at the end of every stream of a
// grid of muxers, picture and audio rates, stream orders, B pictures, packet
// sizes and mux rates, checked by decoding; the picture list of each stream
// against ffprobe's; a copy that ends inside a picture; a second video
// stream; and the refusal of MPEG-2 video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "corpus_sources.h"
#include "exact_cut_fixture.h"
#include "grid_streams.h"
#include "media_probe.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

// The streams the exact cut takes: one MPEG-1 video stream, or a second one beside it.
std::vector<GridStream> CutStreams(GridSize size) {
  std::vector<GridStream> streams = GridStreams(size, GridVideo::kMpeg1);
  const std::vector<GridStream> second = GridStreams(size, GridVideo::kSecondVideo);
  streams.insert(streams.end(), second.begin(), second.end());
  return streams;
}

const std::vector<PictureRange>& Ranges() {
  static const std::vector<PictureRange> ranges = {
      {"Start",
       [](int n, const std::string&) {
         return std::pair{0, n / 3};
       }},
      {"Middle",
       [](int n, const std::string&) {
         return std::pair{n / 2, n / 2 + 20};
       }},
      {"End",
       [](int n, const std::string&) {
         return std::pair{n - 20, -1};
       }},
      {"MiddleToFirstOfTwoB", MiddleToFirstOfTwoBPictures},
  };
  return ranges;
}

const PictureRange& MiddleRange() { return Ranges()[1]; }

// One letter per picture in display order, as `splicery-cli frames` lists them.
std::string ListedPictureTypes(const std::filesystem::path& file) {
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

// A copy of the stream that ends halfway between the start of the I picture
// nearest 60 % of the file and the next picture's, inside the I picture's data.
// Beside the test's outputs, in a folder of its own, for a private copy of it.
std::filesystem::path TruncatedCopy(const std::filesystem::path& file) {
  const std::vector<VideoPacket> packets = ProbeVideoPackets(file);
  const std::vector<std::uint8_t> bytes = TempFolder::Read(file);
  const auto aim = static_cast<std::int64_t>(bytes.size()) * 6 / 10;
  std::int64_t kept = 0;
  std::int64_t nearest = -1;
  for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
    if (!packets[i].key || packets[i].position < 0 || packets[i + 1].position < 0) continue;
    if (nearest < 0 || std::llabs(packets[i].position - aim) < std::llabs(nearest - aim)) {
      nearest = packets[i].position;
      // A few bytes past the middle, so that the copy never ends just between two packets: a file
      // cut there gives no sign that its last picture goes on.
      kept = (packets[i].position + packets[i + 1].position) / 2 + 7;
    }
  }
  const std::filesystem::path folder = CurrentTestOutputFolder() / "truncated";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / file.filename();
  std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kept);
  return copy;
}

template <typename Parameter>
class GridTest : public ExactCutTest, public ::testing::WithParamInterface<Parameter> {
 protected:
  const GridStream& Stream() const {
    if constexpr (std::is_same_v<Parameter, GridStream>) {
      return this->GetParam();
    } else {
      return std::get<0>(this->GetParam());
    }
  }
  void SetUp() override {
    if (const std::string reason = GridUnavailableReason(Stream()); !reason.empty()) GTEST_SKIP() << reason;
    RecordProperty("settings", Stream().settings);
  }
};

class GridCut : public GridTest<std::tuple<GridStream, PictureRange>> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    if (IsSkipped()) return;
    SCOPED_TRACE(Stream().settings);
    ASSERT_NO_FATAL_FAILURE(Cut(Stream().file, std::get<1>(GetParam())));
  }
};

TEST_P(GridCut, DecodesCleanlyAsTheSourcesPictures) {
  SCOPED_TRACE(Stream().settings);
  ExpectDecodesCleanly();
  ExpectTheSourcesPictures();
  ExpectDecodingTimesRise();
  ExpectConformantWhereTheSourceIs();
}

TEST_P(GridCut, AudioSpansThePictures) {
  SCOPED_TRACE(Stream().settings);
  ExpectAudioSpansThePictures();
}

class GridSource : public GridTest<GridStream> {};

TEST_P(GridSource, FramesListsThePictureTypesFfprobeReads) {
  const std::string listed = ListedPictureTypes(PrivateCopy(Stream().file));
  const std::string probed = MaterialPictureTypes(Stream().file);
  ASSERT_FALSE(probed.empty());
  EXPECT_EQ(listed, probed) << Stream().settings;
}

// A decoder shows the source's pictures of a copy that ends inside a picture,
// then that damaged picture; the cut to the copy's last picture leaves it out.
TEST_P(GridSource, CutOfATruncatedCopyEndsBeforeThePictureItEndsInside) {
  SCOPED_TRACE(Stream().settings);
  const std::filesystem::path truncated = TruncatedCopy(Stream().file);
  const std::vector<std::string> whole = MaterialVideoChecksums(Stream().file);
  const std::vector<std::string> shown = VideoChecksums(truncated);
  ASSERT_GE(shown.size(), 2u);
  ASSERT_TRUE(std::equal(shown.begin(), shown.end() - 1, whole.begin()))
      << "the decoder's pictures of the copy before the last are not the source's";
  ASSERT_NE(shown.back(), whole[shown.size() - 1]) << "the copy does not end inside a picture";

  ASSERT_NO_FATAL_FAILURE(CutPictures(truncated, static_cast<int>(shown.size()) / 2, -1));
  ExpectDecodesCleanly();
  // The source's pictures from the I picture through the last whole one.
  const std::vector<std::string> whole_pictures(shown.begin() + intra_, shown.end() - 1);
  const std::vector<std::string> decoded = VideoChecksums(target_);
  EXPECT_EQ(decoded.size(), whole_pictures.size())
      << "the cut shows " << decoded.size() << " pictures, the copy's whole ones from I picture " << intra_
      << " through " << shown.size() - 2 << " are " << whole_pictures.size();
  const std::size_t common = std::min(decoded.size(), whole_pictures.size());
  const auto differ = std::mismatch(decoded.begin(), decoded.begin() + common, whole_pictures.begin());
  EXPECT_EQ(differ.first, decoded.begin() + common)
      << "decoded picture " << differ.first - decoded.begin() << " is not the source's";
}

// The second video stream is padded out: nothing of it reaches a decoder, and the log says so.
class GridSecondVideoSource : public GridTest<GridStream> {};

TEST_P(GridSecondVideoSource, CutKeepsOnlyTheFirstVideoStream) {
  ASSERT_NO_FATAL_FAILURE(Cut(Stream().file, MiddleRange()));
  bool said = false;
  std::istringstream lines(run_.out);
  for (std::string line; std::getline(lines, line);) {
    const bool logged = line.rfind("[INFO]", 0) == 0 || line.rfind("[WARN]", 0) == 0;
    said = said || (logged && line.find("video stream") != std::string::npos);
  }
  EXPECT_TRUE(said) << "no log line says that only the first video stream is kept:\n" << run_.out;
  const CommandResult decode =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target_.string(), "-map", "0", "-f", "null", "-"});
  EXPECT_EQ(decode.err, "") << "decoding every stream of the cut";
}

class GridMpeg2Source : public GridTest<GridStream> {};

TEST_P(GridMpeg2Source, ExactCutIsRefused) {
  const std::filesystem::path source = PrivateCopy(Stream().file);
  const CommandResult cut = RunCommand({CliPath().string(), "cut", source.string(),
                                        (source.parent_path() / "cut.mpg").string(), "--start", "30", "--exact"});
  EXPECT_NE(cut.exit_status, 0);
  EXPECT_NE((cut.out + cut.err).find("MPEG-2 video: exact cuts are for MPEG-1 video"), std::string::npos)
      << cut.out << cut.err;
}

std::string CellName(const ::testing::TestParamInfo<std::tuple<GridStream, PictureRange>>& info) {
  return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

std::string StreamName(const ::testing::TestParamInfo<GridStream>& info) { return info.param.name; }

// The small grid runs with every suite; the large one under the ctest label "grid" only.
INSTANTIATE_TEST_SUITE_P(Small, GridCut,
                         ::testing::Combine(::testing::ValuesIn(CutStreams(GridSize::kSmall)),
                                            ::testing::ValuesIn(Ranges())),
                         CellName);
INSTANTIATE_TEST_SUITE_P(Large, GridCut,
                         ::testing::Combine(::testing::ValuesIn(CutStreams(GridSize::kLarge)),
                                            ::testing::ValuesIn(Ranges())),
                         CellName);
INSTANTIATE_TEST_SUITE_P(Small, GridSource, ::testing::ValuesIn(CutStreams(GridSize::kSmall)), StreamName);
INSTANTIATE_TEST_SUITE_P(Large, GridSource, ::testing::ValuesIn(CutStreams(GridSize::kLarge)), StreamName);
INSTANTIATE_TEST_SUITE_P(Small, GridSecondVideoSource,
                         ::testing::ValuesIn(GridStreams(GridSize::kSmall, GridVideo::kSecondVideo)), StreamName);
INSTANTIATE_TEST_SUITE_P(Large, GridSecondVideoSource,
                         ::testing::ValuesIn(GridStreams(GridSize::kLarge, GridVideo::kSecondVideo)), StreamName);
INSTANTIATE_TEST_SUITE_P(Small, GridMpeg2Source, ::testing::ValuesIn(GridStreams(GridSize::kSmall, GridVideo::kMpeg2)),
                         StreamName);
INSTANTIATE_TEST_SUITE_P(Large, GridMpeg2Source, ::testing::ValuesIn(GridStreams(GridSize::kLarge, GridVideo::kMpeg2)),
                         StreamName);

}  // namespace
}  // namespace splicery::corpus
