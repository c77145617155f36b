// The overlap finder on two "discs" of one short film that ffmpeg encodes
// apart, with different settings: the repeat found is the one ffmpeg's frame
// numbers say, to the picture, wherever the earlier range starts, and black
// or still pictures at the seam match nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bytes/file_source.h"
#include "external_tools.h"
#include "index/picture_index.h"
#include "pictures/overlap_finder.h"
#include "temp_file.h"

namespace splicery {
namespace {

using corpus::RunCommand;

// The film: a moving test pattern whose every picture differs from the next.
struct Film {
  const char* size;
  const char* rate;
};
constexpr Film kPalFilm{"352x288", "25"};
constexpr Film kNtscFilm{"352x240", "30000/1001"};

// A disc: the film's pictures through a filter graph on [0:v], and how it is encoded.
struct Disc {
  std::string graph;
  std::vector<std::string> encoding;
  int pictures;  // that the graph gives
};

std::string Frames(int first, int end) {
  return "trim=start_frame=" + std::to_string(first) + ":end_frame=" + std::to_string(end) + ",setpts=PTS-STARTPTS";
}

// Film pictures [first, end), encoded as a Video CD's track is, or with a fixed
// quantiser, longer groups and one B picture.
const std::vector<std::string> kQuantiserEncoding = {"-c:v", "mpeg1video", "-q:v", "8",  "-g",
                                                     "18",   "-bf",        "1",    "-f", "mpeg"};
Disc VideoCdDisc(const char* target, int first, int end) {
  return {Frames(first, end), {"-target", target}, end - first};
}
Disc QuantiserDisc(int first, int end) { return {Frames(first, end), kQuantiserEncoding, end - first}; }

struct OverlapCase {
  std::string name;
  Film film;
  Disc earlier;
  Disc later;
  std::uint32_t earlier_cut = 0;  // pictures left out of the earlier range at its end
  std::uint32_t later_cut = 0;    // and of the later range at its start
  std::optional<Overlap> expected;
  std::uint32_t earlier_first = 0;  // where the earlier range starts
};

void PrintTo(const OverlapCase& overlap_case, std::ostream* out) { *out << overlap_case.name; }

std::vector<OverlapCase> OverlapCases() {
  // Film pictures 0 to 149 ending on 50 black ones, and 50 black ones before pictures 400 to 549.
  const Disc into_black{Frames(0, 150) + ",tpad=stop=50:color=black", {"-target", "pal-vcd"}, 200};
  const Disc out_of_black{Frames(400, 550) + ",tpad=start=50:color=black", kQuantiserEncoding, 200};
  // Picture 149 held for 50 pictures at the end of one disc and the start of the next.
  const Disc into_still{Frames(0, 150) + ",tpad=stop=50:stop_mode=clone", {"-target", "pal-vcd"}, 200};
  const Disc out_of_still{"split[a][b];[a]" + Frames(149, 150) + ",tpad=stop=49:stop_mode=clone[s];[b]" +
                              Frames(400, 550) + "[m];[s][m]concat=n=2:v=1:a=0",
                          kQuantiserEncoding, 200};
  return {
      // Disc 2 starts 5 seconds before disc 1 ends: film pictures 75 to 199 on both.
      {"FiveSecondsAt25", kPalFilm, VideoCdDisc("pal-vcd", 0, 200), QuantiserDisc(75, 275), 0, 0,
       Overlap{75, 199, 0, 124}},
      {"ThreeSecondsAt2997", kNtscFilm, VideoCdDisc("ntsc-vcd", 0, 180), QuantiserDisc(90, 270), 0, 0,
       Overlap{90, 179, 0, 89}},
      // The earlier range ends 10 pictures before its disc, the later one starts 25 into its disc.
      {"RangesInsideTheDiscs", kPalFilm, VideoCdDisc("pal-vcd", 0, 200), QuantiserDisc(75, 275), 10, 25,
       Overlap{100, 189, 25, 114}},
      // The earlier range starts inside the repeat: its own pictures are matched, wherever they start.
      {"EarlierRangeStartsInsideTheRepeat", kPalFilm, VideoCdDisc("pal-vcd", 0, 200), QuantiserDisc(75, 275), 0, 0,
       Overlap{100, 199, 25, 124}, 100},
      // Shorter than a repeat needs: matched whole.
      {"EarlierRangeShorterThanASecond", kPalFilm, VideoCdDisc("pal-vcd", 0, 200), QuantiserDisc(75, 275), 0, 0,
       Overlap{180, 199, 105, 124}, 180},
      {"FilmGoesOnWithoutRepeat", kPalFilm, VideoCdDisc("pal-vcd", 0, 200), QuantiserDisc(200, 400), 0, 0,
       std::nullopt},
      {"BlackAtTheSeam", kPalFilm, into_black, out_of_black, 0, 0, std::nullopt},
      {"StillAtTheSeam", kPalFilm, into_still, out_of_still, 0, 0, std::nullopt},
  };
}

class OverlapOfFilm : public ::testing::TestWithParam<OverlapCase> {
 protected:
  void SetUp() override {
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
      if (!corpus::ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // The disc encoded into the test's folder.
  std::string Encode(const Film& film, const Disc& disc, const std::string& name) const {
    const std::string path = folder_.Path(name + ".mpg");
    std::vector<std::string> command = {"ffmpeg",
                                        "-nostdin",
                                        "-v",
                                        "error",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        std::string("testsrc2=size=") + film.size + ":rate=" + film.rate,
                                        "-filter_complex",
                                        "[0:v]" + disc.graph,
                                        "-an"};
    command.insert(command.end(), disc.encoding.begin(), disc.encoding.end());
    command.push_back(path);
    const corpus::CommandResult made = RunCommand(command);
    EXPECT_EQ(made.exit_status, 0) << made.err;
    return path;
  }

  TempFolder folder_;
};

// A disc opened and indexed, as the join holds it.
struct IndexedDisc {
  explicit IndexedDisc(const std::string& path)
      : source(FileSource::Open(path)),
        geometry{false, 0, source ? source->Size() : 0},
        index(source ? BuildPictureIndex(*source, geometry) : PictureIndex{}) {}

  std::unique_ptr<FileSource> source;
  StreamGeometry geometry;
  PictureIndex index;
};

TEST_P(OverlapOfFilm, FindsTheRepeatFfmpegMade) {
  const OverlapCase& overlap_case = GetParam();
  const IndexedDisc earlier(Encode(overlap_case.film, overlap_case.earlier, "earlier"));
  const IndexedDisc later(Encode(overlap_case.film, overlap_case.later, "later"));
  ASSERT_TRUE(earlier.source && later.source);
  // The frame numbers below are right only if ffmpeg made every picture asked for.
  ASSERT_EQ(earlier.index.pictures.size(), static_cast<std::size_t>(overlap_case.earlier.pictures));
  ASSERT_EQ(later.index.pictures.size(), static_cast<std::size_t>(overlap_case.later.pictures));

  const OverlapSide earlier_side{
      *earlier.source, earlier.geometry, earlier.index, overlap_case.earlier_first,
      static_cast<std::uint32_t>(overlap_case.earlier.pictures - 1) - overlap_case.earlier_cut};
  const OverlapSide later_side{*later.source, later.geometry, later.index, overlap_case.later_cut,
                               static_cast<std::uint32_t>(overlap_case.later.pictures - 1)};
  std::string failure;
  const std::optional<Overlap> found = FindOverlap(earlier_side, later_side, failure);
  EXPECT_EQ(failure, "");
  ASSERT_EQ(found.has_value(), overlap_case.expected.has_value());
  if (!found) return;
  EXPECT_EQ(found->earlier_first, overlap_case.expected->earlier_first);
  EXPECT_EQ(found->earlier_last, overlap_case.expected->earlier_last);
  EXPECT_EQ(found->later_first, overlap_case.expected->later_first);
  EXPECT_EQ(found->later_last, overlap_case.expected->later_last);
}

INSTANTIATE_TEST_SUITE_P(Films, OverlapOfFilm, ::testing::ValuesIn(OverlapCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace splicery
