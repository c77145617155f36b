// The picture index and the decoded pictures of real material agree with
// ffprobe and ffmpeg, damaged copies give partial indexes, and the frames
// and preview commands print what the index holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "bytes/file_source.h"
#include "corpus_analysis.h"
#include "corpus_sources.h"
#include "external_tools.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "media_probe.h"
#include "mpeg/stream_geometry.h"
#include "pictures/picture_decoder.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

// The bytes ahead of the first 2352-byte sector in a raw-sector file: sectors start at 44, 2396,
// 4748 and so on.
constexpr std::int64_t kCdxaHeaderSize = 44;

// The shared corpus plus the stream with B pictures. DecodedPicturesMatchFfmpeg compares against
// the name "BFrames" to add its extra pictures, so the two must stay the same.
std::vector<CorpusSource> IndexedSources() {
  std::vector<CorpusSource> sources = CorpusSources();
  sources.push_back({"BFrames", "bframes.mpg", false});
  return sources;
}

// The geometry the engine's analysis finds.
StreamGeometry AnalysedGeometry(const std::filesystem::path& path) {
  // When the analysis yields no facts, a default geometry is returned instead of reading an empty
  // optional.
  const std::optional<SourceFacts> facts = AnalyzeFile(path);
  return facts ? GeometryOf(*facts) : StreamGeometry{};
}

// One letter per picture in index order, so that a whole index compares with ffprobe's list as a
// single string.
std::string TypeLetters(const PictureIndex& index) {
  std::string letters;
  for (const PictureEntry& picture : index.pictures) letters += PictureTypeLetter(picture.Type());
  return letters;
}

// ffmpeg's own decode of the picture shown `number`th, as rows of RGB.
std::string FfmpegPicture(const std::filesystem::path& file, std::uint32_t number) {
  // The select filter counts decoded frames from 0. Its comma is escaped because a bare one would
  // end the filter, and passthrough keeps ffmpeg from repeating the frame to fill the time before
  // it.
  return RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-vf",
                     "select=eq(n\\," + std::to_string(number) + ")", "-vsync", "passthrough", "-frames:v", "1",
                     "-pix_fmt", "rgb24", "-f", "rawvideo", "-"})
      .out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the caller opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds the index of one intact source before each test. The tests hold it against what ffmpeg
// and ffprobe read from the same material, or use it as the measure for indexes of damaged copies.
class IndexedSource : public ::testing::TestWithParam<CorpusSource> {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once and the test body does not run, but TearDown still does,
    // with the members below left at their defaults.
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    path_ = CorpusPath(GetParam());
    if (!std::filesystem::exists(path_)) GTEST_SKIP() << "no " << path_ << " (made by the corpus.make test)";
    // The engine holds its source exclusively: this test's own copy, and
    // another one for the command line.
    geometry_ = AnalysedGeometry(PrivateCopy(GetParam()));
    source_ = FileSource::Open(PrivateCopy(GetParam()).string());
    cli_source_ = CurrentTestOutputFolder() / ("cli-" + path_.filename().string());
    // copy_file reports an error when its target exists unless told to overwrite, so a copy left
    // over from an earlier run would otherwise end the test here.
    std::filesystem::copy_file(path_, cli_source_, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(source_);
    index_ = BuildPictureIndex(*source_, geometry_);
  }

  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  // The picture types of each stored picture, by its offset.
  std::set<std::pair<std::int64_t, PictureCodingType>> Pictures(const PictureIndex& index) const {
    // Keyed by offset and type, without the display number: losing one picture shifts the numbers
    // of those after it, while offsets before and after the damage stay comparable with the
    // whole's.
    std::set<std::pair<std::int64_t, PictureCodingType>> pictures;
    for (const PictureEntry& picture : index.pictures) pictures.insert({picture.PictureOffset(), picture.Type()});
    return pictures;
  }

  // Indexes a changed copy and checks it is a sound part of the whole; decodes some of it.
  void ExpectPartialIndex(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    const std::filesystem::path copy = CurrentTestOutputFolder() / ("damaged-" + path_.filename().string());
    WriteBytes(copy, bytes);
    const std::unique_ptr<FileSource> file = FileSource::Open(copy.string());
    ASSERT_TRUE(file);
    // The sector layout and start are taken over from the intact source, not analysed again; the
    // length alone is the copy's own, since a truncated copy ends earlier.
    const StreamGeometry geometry{geometry_.raw_sectors, geometry_.first_sector_offset,
                                  static_cast<std::int64_t>(bytes.size())};
    const PictureIndex index = BuildPictureIndex(*file, geometry);
    // The note is how an index tells that it is incomplete: it is empty for an intact source, as
    // PictureTypesInDisplayOrderMatchFfprobe expects.
    EXPECT_NE(index.note, "") << what;
    EXPECT_FALSE(index.pictures.empty()) << what;
    const auto whole = Pictures(index_);
    // Checked in one direction: the damaged copy may lack pictures of the whole, but may not list
    // one at another offset or with another type.
    for (const auto& picture : Pictures(index)) {
      EXPECT_TRUE(whole.count(picture)) << what << ": a picture at " << picture.first << " that the whole lacks";
    }
    // Every seventh picture, 0, 7, 14 and so on. A decoding error is accepted here, as the data
    // may be damaged; a picture returned without one must have its full three bytes per pixel,
    // 304128 for 352 x 288.
    for (std::uint32_t n = 0; n < index.pictures.size(); n += 7) {
      const RgbPicture picture = DecodePicture(*file, geometry, index, n);
      if (picture.error.empty()) {
        EXPECT_EQ(picture.rgb.size(), std::size_t(picture.width * picture.height * 3));
      }
    }
  }

  // The corpus file itself, which ffmpeg, ffprobe and the byte reads use; the engine in this
  // process and the command line each work on a copy.
  std::filesystem::path path_;
  std::filesystem::path cli_source_;
  std::unique_ptr<FileSource> source_;
  StreamGeometry geometry_;
  PictureIndex index_;
};

TEST_P(IndexedSource, PictureTypesInDisplayOrderMatchFfprobe) {
  EXPECT_EQ(index_.note, "");
  EXPECT_EQ(geometry_.raw_sectors, GetParam().is_dat);
  const DecodedMedia media = DecodeCorpusSource(path_);
  // Without this, an empty list from the decoder would agree with an empty index.
  ASSERT_FALSE(media.picture_types.empty());
  EXPECT_EQ(TypeLetters(index_), media.picture_types);
}

TEST_P(IndexedSource, OffsetsPointAtPacksAndPictureHeaders) {
  const std::vector<std::uint8_t> bytes = TempFolder::Read(path_);
  // Tests for the start code 00 00 01 followed by the given byte. The bounds come first, so a
  // wrong offset gives a failed expectation and not a read outside the file.
  const auto starts_with = [&](std::int64_t at, std::uint8_t code) {
    return at >= 0 && at + 4 <= static_cast<std::int64_t>(bytes.size()) && bytes[at] == 0 && bytes[at + 1] == 0 &&
           bytes[at + 2] == 1 && bytes[at + 3] == code;
  };
  // The corpus packs fill whole sectors, so every start code here lies within one.
  const std::int64_t pack_in_cut = geometry_.raw_sectors ? 24 : 0;
  for (std::size_t n = 0; n < index_.pictures.size(); ++n) {
    const PictureEntry& picture = index_.pictures[n];
    EXPECT_TRUE(starts_with(picture.PictureOffset(), 0x00)) << "picture " << n;
    // In raw sectors a cut starts at the sector's first byte and the pack begins 24 bytes later;
    // in a plain stream the cut starts at the pack itself.
    EXPECT_TRUE(starts_with(picture.CutStart() + pack_in_cut, 0xBA)) << "picture " << n;
    EXPECT_LT(picture.CutStart(), picture.PictureOffset()) << "picture " << n;
    // A cut has to start on a sector boundary: sector 10 starts at 44 + 10 * 2352 = 23564, and
    // taking off the 44 leaves a multiple of 2352.
    if (geometry_.raw_sectors) {
      EXPECT_EQ((picture.CutStart() - kCdxaHeaderSize) % 2352, 0) << "picture " << n;
    }
  }
  for (const GopEntry& gop : index_.gops) EXPECT_TRUE(starts_with(gop.offset, 0xB8));
  for (const SequenceHeaderEntry& sequence : index_.sequence_headers) {
    EXPECT_TRUE(starts_with(sequence.offset, 0xB3));
    // The end offset is the first byte after the sequence header, where a group of pictures header
    // follows in this material.
    EXPECT_TRUE(starts_with(sequence.end_offset, 0xB8));
  }
}

TEST_P(IndexedSource, DecodedPicturesMatchFfmpeg) {
  // The numbers below reach as far as gops[3], so fewer than four groups must stop the test here.
  ASSERT_GE(index_.gops.size(), 4u);
  const auto last = static_cast<std::uint32_t>(index_.pictures.size() - 1);
  // The first picture, the last of a group, a group's first, the last; and with
  // B pictures one shown before its open group's intra picture.
  std::vector<std::uint32_t> numbers = {0, index_.gops[2].first_picture - 1, index_.gops[3].first_picture, last};
  if (GetParam().name == "BFrames") {
    numbers.push_back(index_.gops[1].first_picture);
    numbers.push_back(index_.gops[1].first_picture + 4);
  }
  for (const std::uint32_t number : numbers) {
    const RgbPicture picture = DecodePicture(*source_, geometry_, index_, number);
    ASSERT_EQ(picture.error, "") << "picture " << number;
    const std::string expected = FfmpegPicture(path_, number);
    ASSERT_EQ(picture.rgb.size(), expected.size()) << "picture " << number;
    // The sizes are asserted equal first because this form of std::equal does not check the second
    // range's length. The cast matters where char is signed: byte 200 would read as -56 there and
    // never match.
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.end(), expected.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        << "picture " << number << " differs from ffmpeg's";
  }
}

TEST_P(IndexedSource, TruncatedCopiesGivePartialIndexes) {
  const std::vector<std::uint8_t> bytes = TempFolder::Read(path_);
  // For a file of 6,000,000 bytes the copies keep 1,001,001, then 2,001,001, up to 5,001,001
  // bytes. The file must be longer than 6006 bytes for the last copy to be shorter than the whole.
  for (int sixth = 1; sixth <= 5; ++sixth) {
    // Off any sector or pack boundary.
    const std::size_t kept = bytes.size() * sixth / 6 + 1001;
    ExpectPartialIndex(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kept),
                       "cut to " + std::to_string(kept) + " bytes");
  }
}

TEST_P(IndexedSource, OverwrittenMiddleGivesPartialIndex) {
  std::vector<std::uint8_t> bytes = TempFolder::Read(path_);
  if (geometry_.raw_sectors) {
    // A whole sector zeroed, sync pattern and all.
    const std::int64_t sector = (static_cast<std::int64_t>(bytes.size()) / 2 - kCdxaHeaderSize) / 2352;
    // The division above rounds down to a whole sector: in a file of 1,000,000 bytes the middle
    // falls in sector 212, which starts at 44 + 212 * 2352 = 498668. The file keeps its length, so
    // later sectors stay in place.
    const std::int64_t at = kCdxaHeaderSize + sector * 2352;
    std::fill_n(bytes.begin() + at, 2352, 0x00);
    ExpectPartialIndex(bytes, "sector at " + std::to_string(at) + " zeroed");
  } else {
    // Longer than any packet, so that no length field steps over it.
    const std::size_t at = bytes.size() / 2 + 777;
    // A run of 0x5A holds no 00 00 01, so no start code can be found within it.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 8192, 0x5A);
    ExpectPartialIndex(bytes, "bytes from " + std::to_string(at) + " overwritten");
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, IndexedSource, ::testing::ValuesIn(IndexedSources()),
                         [](const ::testing::TestParamInfo<CorpusSource>& info) { return info.param.name; });

// A fixture of its own, so that the test below runs on the B-picture stream alone; the tests
// written for IndexedSource are not run again for it.
class IndexedBFrames : public IndexedSource {};

TEST_P(IndexedBFrames, HasOpenGroupsThatStartWithBPictures) {
  // The first group is left out, as no earlier group exists for its leading B pictures to refer
  // to. At least one later group must be open and start with a B picture in display order, or the
  // decoding test would not meet that case.
  const auto open_with_leading_b = std::count_if(index_.gops.begin() + 1, index_.gops.end(), [&](const GopEntry& gop) {
    return !gop.closed && index_.pictures[gop.first_picture].Type() == PictureCodingType::Bidirectional;
  });
  EXPECT_GT(open_with_leading_b, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, IndexedBFrames, ::testing::Values(CorpusSource{"BFrames", "bframes.mpg", false}),
                         [](const ::testing::TestParamInfo<CorpusSource>& info) { return info.param.name; });

// A final newline adds no empty entry: "a\nb\n" gives two lines, so back() is the last line
// printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the command-line program on its own copy, since source_ holds the other one open, and
// compares what it prints with index_.
class IndexCommands : public IndexedSource {};

TEST_P(IndexCommands, FramesListsEveryPictureInDisplayOrder) {
  const CommandResult run = RunCommand({CliPath().string(), "frames", cli_source_.string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // One line for each picture and a closing line with the totals.
  ASSERT_EQ(lines.size(), index_.pictures.size() + 1);
  const std::vector<double> times = ProbeVideoFrameTimes(path_);
  ASSERT_EQ(times.size(), index_.pictures.size());
  for (std::size_t n = 0; n < index_.pictures.size(); ++n) {
    std::istringstream fields(lines[n]);
    std::string number, type, time;
    // Stays -1, which no valid offset equals, when the line ends before its fourth field.
    std::int64_t cut_start = -1;
    fields >> number >> type >> time >> cut_start;
    EXPECT_EQ(number, std::to_string(n));
    EXPECT_EQ(type, std::string(1, PictureTypeLetter(index_.pictures[n].Type())));
    EXPECT_EQ(time, TimeSinceFirstText(times, n)) << "picture " << n;
    EXPECT_EQ(cut_start, index_.pictures[n].CutStart());
  }
  // rfind from position 0 tests for a prefix. The text after the number is part of it, so a count
  // of 300 does not pass for 30.
  EXPECT_EQ(lines.back().rfind("Pictures: " + std::to_string(index_.pictures.size()) + " (I ", 0), 0u) << lines.back();
}

// The preview is the picture a cut from the frame begins with: the I picture
// in the pack at the cut's start position.
TEST_P(IndexCommands, PreviewWritesTheCutsFirstPictureAsPng) {
  const std::filesystem::path png = CurrentTestOutputFolder() / "preview.png";
  const std::int64_t frame = static_cast<std::int64_t>(index_.pictures.size() / 3);
  const CommandResult run =
      RunCommand({CliPath().string(), "preview", cli_source_.string(), std::to_string(frame), png.string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string cut_target = (CurrentTestOutputFolder() / "cut.mpg").string();
  const CommandResult cut =
      RunCommand({CliPath().string(), "cut", cli_source_.string(), cut_target, "--start", std::to_string(frame)});
  const std::string start_line = "[INFO] Start Position: ";
  const std::size_t at = cut.out.find(start_line);
  ASSERT_NE(at, std::string::npos) << cut.out;
  // stoll stops at the first character after the digits, so the rest of the log may follow.
  const std::int64_t start_position = std::stoll(cut.out.substr(at + start_line.size()));

  std::uint32_t number = 0;
  const std::string preview_line = Lines(run.out).back();
  // The picture number is read first and the whole line rebuilt from it further down, so the
  // wording, the type and the time must match exactly as well.
  ASSERT_EQ(std::sscanf(preview_line.c_str(), "[INFO] Preview: picture %u", &number), 1) << preview_line;
  ASSERT_LT(number, index_.pictures.size());
  EXPECT_EQ(index_.pictures[number].Type(), PictureCodingType::Intra);
  // Ties the two commands together: the previewed picture's cut start must be the position the cut
  // reported for the same frame.
  EXPECT_EQ(index_.pictures[number].CutStart(), start_position);
  const std::vector<double> times = ProbeVideoFrameTimes(path_);
  ASSERT_LT(number, times.size());
  EXPECT_EQ(preview_line,
            "[INFO] Preview: picture " + std::to_string(number) + " (I, " + TimeSinceFirstText(times, number) + ")");
  // The PNG holds exactly the decoded picture.
  const CommandResult png_pixels =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", png.string(), "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
  const RgbPicture picture = DecodePicture(*source_, geometry_, index_, number);
  ASSERT_EQ(picture.error, "");
  // Compared inside EXPECT_TRUE, so that a mismatch does not print the raw pixels of both
  // pictures.
  EXPECT_TRUE(png_pixels.out == std::string(picture.rgb.begin(), picture.rgb.end()));
}

// Two kinds of refusal: a call without the PNG path ends with status 64, while a frame that is no
// number, a source that does not exist or a frame beyond the pictures ends with 3.
TEST_P(IndexCommands, PreviewRefusesBadArguments) {
  const std::string png = (CurrentTestOutputFolder() / "preview.png").string();
  EXPECT_EQ(RunCommand({CliPath().string(), "preview", cli_source_.string(), "ten", png}).exit_status, 3);
  EXPECT_EQ(RunCommand({CliPath().string(), "preview", cli_source_.string(), "5"}).exit_status, 64);
  EXPECT_EQ(RunCommand({CliPath().string(), "preview", (cli_source_.string() + ".missing"), "5", png}).exit_status, 3);
  EXPECT_EQ(RunCommand({CliPath().string(), "frames", (cli_source_.string() + ".missing")}).exit_status, 3);
  // Past the last intra picture.
  EXPECT_EQ(RunCommand({CliPath().string(), "preview", cli_source_.string(), "999999", png}).exit_status, 3);
}

// One source in raw sectors and one plain stream with B pictures, so that the printed cut
// positions are checked in both layouts and the display order where it differs from the coded one.
INSTANTIATE_TEST_SUITE_P(Corpus, IndexCommands,
                         ::testing::Values(CorpusSource{"NtscDat", "MPEGAV/AVSEQ01.DAT", true},
                                           CorpusSource{"BFrames", "bframes.mpg", false}),
                         [](const ::testing::TestParamInfo<CorpusSource>& info) { return info.param.name; });

}  // namespace
}  // namespace splicery::corpus
