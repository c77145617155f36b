// Frame-exact cuts of real material, checked by decoding: exactly the
// pictures asked for; those of whole groups the source's own to the bit,
// the ones encoded again close to them; no decoder message; a video buffer
// that never runs dry or over, by the pictures' delays and by the packs'
// clock; audio that starts and ends with the pictures;
// and Video CD material still a Video CD track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>

#include "clock_check.h"
#include "corpus_sources.h"
#include "external_tools.h"
#include "media_probe.h"
#include "stream_checks.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;

// The picture quality floors of pictures encoded again, against the source's decoded pictures.
constexpr double kMeanPsnrFloor = 38.0;
constexpr double kLowestPsnrFloor = 32.0;

struct Material {
  const char* name;
  const char* file;  // in the corpus folder
  bool video_cd;     // sector-sized packs: vcdimager takes the cut as a track
};

const Material kMaterials[] = {
    {"NtscVcd", "ntsc-vcd.mpg", true},          {"PalVcd", "pal-vcd.mpg", true},
    {"VideoCdDat", "MPEGAV/AVSEQ01.DAT", true}, {"OpenGroupsWithB", "bframes.mpg", true},
    {"Film4096Packs", "film.mpg", false},       {"GenericVariableRate", "generic.mpg", false},
};

// The pictures asked for, from the source's picture types in display order.
struct AskedPictures {
  const char* name;
  std::function<std::pair<int, int>(const std::string& types)> pictures;
};

int NextIntra(const std::string& types, int from) {
  const std::size_t at = types.find('I', static_cast<std::size_t>(from));
  return at == std::string::npos ? from : static_cast<int>(at);
}

const AskedPictures kRanges[] = {
    // Both ends between I pictures: encoded again at both, copied between.
    {"Middle",
     [](const std::string& t) {
       const int n = static_cast<int>(t.size());
       return std::pair{n / 3 + 2, 2 * n / 3 + 1};
     }},
    {"StartsOnAnIntraPicture",
     [](const std::string& t) {
       const int i = NextIntra(t, 10);
       return std::pair{i, i + 25};
     }},
    {"OnePicture",
     [](const std::string& t) {
       return std::pair{NextIntra(t, 10) + 4, NextIntra(t, 10) + 4};
     }},
    // Inside one group, no I picture: all of it encoded again.
    {"WithinOneGroup",
     [](const std::string& t) {
       const int i = NextIntra(t, 10);
       return std::pair{i + 2, i + 7};
     }},
    {"NearStartToEnd",
     [](const std::string& t) {
       return std::pair{3, static_cast<int>(t.size()) - 1};
     }},
};

struct Case {
  Material material;
  AskedPictures range;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.material.name << "_" << c.range.name; }

class FrameExactCut : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    source_ = CorpusPath({"", GetParam().material.file, false});
    if (!fs::exists(source_)) GTEST_SKIP() << source_ << " is not in the corpus";
    types_ = MaterialPictureTypes(source_);
    ASSERT_FALSE(types_.empty());
    std::tie(start_, end_) = GetParam().range.pictures(types_);
    ASSERT_LE(start_, end_);
    target_ = CurrentTestOutputFolder() / "cut.mpg";
    run_ = RunCommand({CliPath().string(), "cut", PrivateCopy(source_).string(), target_.string(), "--start",
                       std::to_string(start_), "--end", std::to_string(end_), "--frame-exact"});
    trace_ = std::string(GetParam().material.file) + " pictures " + std::to_string(start_) + "-" +
             std::to_string(end_) + " of " + types_ + "\n" + run_.out + run_.err;
    ASSERT_EQ(run_.exit_status, 0) << trace_;
    ASSERT_NE(
        run_.out.find("[INFO] Frame-exact cut: pictures " + std::to_string(start_) + "-" + std::to_string(end_) + " ("),
        std::string::npos)
        << trace_;
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  // Exactly the pictures asked for: those copied the source's own, the others close to them.
  void ExpectThePictures() const;
  // The video buffer never runs dry or over, and each vbv_delay follows from the one before.
  void ExpectTheBufferHolds() const;
  // The audio starts and ends within a frame of the pictures.
  void ExpectAudioWithThePictures() const;
  // vcdimager takes the cut as a track.
  void ExpectAVideoCdTrack() const;
  // The stream's clock model finds nothing late and no buffer over its bound, where the source's finds none.
  void ExpectOnTheClock() const { EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target_, {source_}), ""); }

  // The pictures the log says were copied: none, or from an I picture to
  // an I or P picture within the range, the source's own to the bit.
  std::optional<std::pair<int, int>> Copied() const {
    const std::size_t at = run_.out.find(", copied ");
    if (at == std::string::npos || run_.out.compare(at, 16, ", copied nothing") == 0) return std::nullopt;
    int first = 0;
    int last = 0;
    if (std::sscanf(run_.out.c_str() + at, ", copied %d-%d", &first, &last) != 2) {
      last = first = std::atoi(run_.out.c_str() + at + 9);
    }
    EXPECT_EQ(types_[static_cast<std::size_t>(first)], 'I') << "the copy starts with picture " << first;
    EXPECT_NE(types_[static_cast<std::size_t>(last)], 'B') << "the copy ends with picture " << last;
    EXPECT_TRUE(first >= start_ && last <= end_);
    return std::pair{first, last};
  }

  fs::path source_;
  fs::path target_;
  std::string types_;
  int start_ = 0;
  int end_ = 0;
  CommandResult run_;
  std::string trace_;
};

// The checks share one cut: a test a check would cut the same range four times.
TEST_P(FrameExactCut, IsExactlyThePicturesAskedFor) {
  SCOPED_TRACE(trace_);
  {
    SCOPED_TRACE("the pictures");
    ExpectThePictures();
  }
  {
    SCOPED_TRACE("the video buffer");
    ExpectTheBufferHolds();
  }
  {
    SCOPED_TRACE("the audio");
    ExpectAudioWithThePictures();
  }
  {
    SCOPED_TRACE("the clock");
    ExpectOnTheClock();
  }
  if (GetParam().material.video_cd) {
    SCOPED_TRACE("a Video CD track");
    ExpectAVideoCdTrack();
  }
}

void FrameExactCut::ExpectThePictures() const {
  EXPECT_TRUE(fixture::EndsWithEndCode(TempFolder::Read(target_)));
  const CommandResult decode =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target_.string(), "-f", "null", "-"});
  EXPECT_EQ(decode.err, "") << "the decoders complain";

  const std::vector<std::string> decoded = VideoChecksums(target_);
  const std::vector<std::string> original = MaterialVideoChecksums(source_);
  ASSERT_EQ(static_cast<int>(decoded.size()), end_ - start_ + 1);
  const std::optional<std::pair<int, int>> copied = Copied();
  for (int n = start_; n <= end_; ++n) {
    const bool is_copied = copied && n >= copied->first && n <= copied->second;
    if (is_copied) {
      EXPECT_EQ(decoded[static_cast<std::size_t>(n - start_)], original[static_cast<std::size_t>(n)])
          << "copied picture " << n;
    } else {
      EXPECT_NE(std::find(original.begin(), original.end(), decoded[static_cast<std::size_t>(n - start_)]),
                original.begin() + n)
          << "picture " << n << " is the source's own, though encoded again";
    }
  }
  const std::vector<double> psnr = PicturePsnr(target_, source_, start_);
  ASSERT_EQ(static_cast<int>(psnr.size()), end_ - start_ + 1);
  double sum = 0;
  double lowest = 99;
  int encoded = 0;
  for (int n = start_; n <= end_; ++n) {
    if (copied && n >= copied->first && n <= copied->second) continue;
    sum += psnr[static_cast<std::size_t>(n - start_)];
    lowest = std::min(lowest, psnr[static_cast<std::size_t>(n - start_)]);
    ++encoded;
  }
  if (encoded > 0) {
    EXPECT_GE(sum / encoded, kMeanPsnrFloor) << encoded << " pictures encoded again";
    EXPECT_GE(lowest, kLowestPsnrFloor);
    std::printf("%s: %d pictures encoded again, PSNR mean %.2f dB, lowest %.2f dB\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), encoded, sum / encoded, lowest);
  }
}

void FrameExactCut::ExpectTheBufferHolds() const {
  const BufferCheck check = CheckVideoBuffer(target_);
  EXPECT_EQ(check.pictures, end_ - start_ + 1);
  for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
}

void FrameExactCut::ExpectAudioWithThePictures() const {
  const std::optional<AudioSpan> span = AudioAgainstPictures(target_, end_ - start_ + 1);
  ASSERT_TRUE(span) << "no picture or no audio decoded";
  const double frame = span->frame + 1e-6;
  EXPECT_LE(std::abs(span->start_gap), frame);
  // Unless the source's own audio stops before its last picture does.
  const std::vector<DecodedFrame> source_audio = ProbeDecodedFrames(source_, "a:0");
  const std::vector<double> source_pictures = ProbeVideoFrameTimes(source_);
  const std::optional<VideoFormat> format = ProbeVideoFormat(source_);
  const bool source_audio_ends_first =
      !source_audio.empty() && !source_pictures.empty() && format && format->frame_rate > 0 &&
      source_audio.back().time + source_audio.back().length < source_pictures.back() + 1 / format->frame_rate - frame;
  if (!source_audio_ends_first) {
    EXPECT_LE(std::abs(span->end_gap), frame);
  }
}

void FrameExactCut::ExpectAVideoCdTrack() const {
  EXPECT_EQ(VideoCdTrackComplaints(target_, CurrentTestOutputFolder()), "");
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Material& material : kMaterials) {
    for (const AskedPictures& range : kRanges) cases.push_back({material, range});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Material, FrameExactCut, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::string(info.param.material.name) + "_" + info.param.range.name;
});

// On grain, where every picture costs near what an I picture does, the
// pictures of a run share the buffer's bits evenly: none falls far below
// the others for what the ones before it took.
TEST(FrameExactGrain, EncodedPicturesShareOneQuality) {
  const fs::path source = CurrentTestOutputFolder() / "grain.mpg";
  const CommandResult made = RunCommand({"ffmpeg",
                                         "-nostdin",
                                         "-v",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc2=size=352x288:rate=25:duration=4,noise=alls=24:allf=t",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=sample_rate=44100:duration=4",
                                         "-target",
                                         "pal-vcd",
                                         "-bf",
                                         "2",
                                         "-g",
                                         "12",
                                         "-shortest",
                                         source.string()});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  // Within this of their mean, in dB; sharing by the rate alone left 4 to 7.4.
  constexpr double kMostBelowTheMean = 3.0;
  const std::pair<int, int> ranges[] = {{40, 80}, {5, 17}, {20, 90}, {31, 70}};
  for (const auto& [first, last] : ranges) {
    const fs::path target = CurrentTestOutputFolder() / "cut.mpg";
    const CommandResult cut = RunCommand({CliPath().string(), "cut", source.string(), target.string(), "--start",
                                          std::to_string(first), "--end", std::to_string(last), "--frame-exact"});
    ASSERT_EQ(cut.exit_status, 0) << cut.out << cut.err;
    std::vector<double> encoded;
    for (const double psnr : PicturePsnr(target, source, first)) {
      if (psnr < 99) encoded.push_back(psnr);
    }
    ASSERT_FALSE(encoded.empty()) << first << "-" << last;
    const double mean = std::accumulate(encoded.begin(), encoded.end(), 0.0) / static_cast<double>(encoded.size());
    const double lowest = *std::min_element(encoded.begin(), encoded.end());
    EXPECT_GE(lowest, mean - kMostBelowTheMean) << first << "-" << last << ": mean " << mean;
  }
}

}  // namespace
}  // namespace splicery::corpus
