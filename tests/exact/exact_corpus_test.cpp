// Exact cuts of the Video CD DAT files of the corpus, whose raw sectors only
// a disc gives, and of its film stream, whose muxer sends audio after the
// clock reference says it plays, checked by decoding. The plain program
// streams the muxers write are cut in tests/grid.
#include <gtest/gtest.h>

#include <tuple>

#include "corpus_sources.h"
#include "exact_cut_fixture.h"
#include "external_tools.h"

namespace splicery::corpus {
namespace {

std::vector<CorpusSource> ExactSources() {
  std::vector<CorpusSource> sources;
  for (const CorpusSource& source : CorpusSources()) {
    if (source.is_dat || source.file == "film.mpg") sources.push_back(source);
  }
  return sources;
}

const std::vector<PictureRange>& Ranges() {
  static const std::vector<PictureRange> ranges = {
      {"Start",
       [](int n, const std::string&) {
         return std::pair{0, n / 3};
       }},
      {"NearStart",
       [](int n, const std::string&) {
         return std::pair{1, n / 2};
       }},
      {"Middle",
       [](int n, const std::string&) {
         return std::pair{n / 2, n / 2 + 20};
       }},
      {"MiddleToLast",
       [](int n, const std::string&) {
         return std::pair{n / 2 - 1, n - 1};
       }},
      {"NearEndToEnd",
       [](int n, const std::string&) {
         return std::pair{n - 20, -1};
       }},
      {"OnePicture",
       [](int, const std::string&) {
         return std::pair{5, 5};
       }},
  };
  return ranges;
}

class ExactCorpusCut : public ExactCutTest,
                       public ::testing::WithParamInterface<std::tuple<CorpusSource, PictureRange>> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    const auto& [source, range] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Cut(CorpusPath(source), range));
  }
};

TEST_P(ExactCorpusCut, DecodesCleanlyAsTheSourcesPictures) {
  ExpectDecodesCleanly();
  ExpectTheSourcesPictures();
  ExpectDecodingTimesRise();
  ExpectConformantWhereTheSourceIs();
  ExpectTheSourcesSystemHeaders();
}

TEST_P(ExactCorpusCut, AudioSpansThePictures) { ExpectAudioSpansThePictures(); }

// A cut of a Video CD stream is one: its packs keep their size, the last one
// too, and the end code lies in its last bytes.
TEST_P(ExactCorpusCut, OfAVideoCdStreamIsATrack) {
  const CorpusSource& source = std::get<0>(GetParam());
  if (source.name == "Film") GTEST_SKIP() << "not a Video CD stream";
  EXPECT_EQ(VideoCdTrackComplaints(target_, CurrentTestOutputFolder()), "");
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExactCorpusCut,
                         ::testing::Combine(::testing::ValuesIn(ExactSources()), ::testing::ValuesIn(Ranges())),
                         [](const auto& info) {
                           return SourceName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A plain copy of a track that still has the empty sectors after the stream
// and an end code after them (what `convert` writes): the index reads them as
// the stream's end, and a cut to the end stops where the stream does, as a cut
// of the DAT file does.
TEST_F(ExactCutTest, ACutToTheEndLeavesOutTheEmptySectorsAfterTheStream) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const std::filesystem::path dat = CorpusPath(CorpusSources()[0]);
  const std::filesystem::path copies = CurrentTestOutputFolder() / "converted";
  std::filesystem::create_directories(copies);
  const std::filesystem::path converted = copies / "track.mpg";
  const CommandResult convert = RunCommand({CliPath().string(), "convert", dat.string(), converted.string()});
  ASSERT_EQ(convert.exit_status, 0) << convert.err;

  ASSERT_NO_FATAL_FAILURE(CutPictures(dat, 100, -1));
  const auto cut_of_dat = std::filesystem::file_size(target_);
  ASSERT_NO_FATAL_FAILURE(CutPictures(converted, 100, -1));
  EXPECT_EQ(run_.out.find("[WARN]"), std::string::npos) << run_.out;
  EXPECT_EQ(std::filesystem::file_size(target_), cut_of_dat);
  EXPECT_EQ(cut_of_dat % 2324, 0u) << "sector-sized packs, the end code in the last";
  ExpectDecodesCleanly();
  ExpectTheSourcesPictures();
}

}  // namespace
}  // namespace splicery::corpus
