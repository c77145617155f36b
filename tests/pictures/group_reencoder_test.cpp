// The re-encoder on short Video CD streams that ffmpeg makes at test time:
// pictures from the first group encoded again, written after the source's
// sequence header, must decode cleanly in ffmpeg as one closed group, I then
// P pictures, close to the source's own decoded pictures.
#include "pictures/group_reencoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/file_source.h"
#include "external_tools.h"
#include "index/picture_index.h"
#include "mpeg/video_bytes.h"
#include "pictures/coded_order.h"
#include "temp_file.h"

namespace splicery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using corpus::RunCommand;

constexpr std::int64_t kVideoCdBitRate = 1'150'000;
constexpr std::int64_t kVideoCdBufferBits = 40 * 1024 * 8;
constexpr std::size_t kMaxVideoBytes = 16 * 1024 * 1024;
constexpr double kMeanPsnrGoal = 38.0;
constexpr double kLeastPsnrGoal = 32.0;

struct TimeCode {
  int hours, minutes, seconds, pictures;
};

// A short film: `pattern` is a lavfi source up to its size and rate.
struct Film {
  const char* pattern;
  const char* target;  // ffmpeg's -target
  int width, height, rate_numerator, rate_denominator;
  std::vector<std::string> encoding;  // more of ffmpeg's options
};

struct ReencodeCase {
  const char* name;
  Film film;
  bool constant_rate;
  // In bits: what the source's buffer holds at the first picture, about.
  std::int64_t initial_occupancy_bits;
  std::uint32_t time_code_picture;
  TimeCode time_code;  // what the group header says for it
};

void PrintTo(const ReencodeCase& reencode_case, std::ostream* out) { *out << reencode_case.name; }

// Display pictures re-encoded from the first group.
constexpr std::uint32_t kFirst = 3;
constexpr std::uint32_t kLast = 14;

const Film kNtscFilm{"testsrc2=", "ntsc-vcd", 352, 240, 30000, 1001, {}};
const Film kPalFilm{"testsrc2=", "pal-vcd", 352, 288, 25, 1, {}};

// Lopsided matrices, in raster order: used transposed, or in scan order, they spoil the pictures.
std::string MatrixText(int base, int per_column, int per_row) {
  std::string text;
  for (int i = 0; i < 64; ++i) text += (i ? "," : "") + std::to_string(base + per_column * (i % 8) + per_row * (i / 8));
  return text;
}
const Film kNtscMatrixFilm{"testsrc2=",
                           "ntsc-vcd",
                           352,
                           240,
                           30000,
                           1001,
                           {"-intra_matrix", MatrixText(8, 12, 1), "-inter_matrix", MatrixText(16, 2, 9)}};
// A still picture that needs far fewer bits than the rate brings: the encoder must stuff.
const Film kPalStillFilm{"color=c=gray:", "pal-vcd", 352, 288, 25, 1, {}};

const ReencodeCase kNtsc{"Ntsc", kNtscFilm, true, 92'000, 108'003, {1, 0, 0, 3}};

std::vector<ReencodeCase> ReencodeCases() {
  return {
      kNtsc,
      {"Pal", kPalFilm, true, 92'000, 3 + 25 * 61, {0, 1, 1, 3}},
      {"NtscCustomMatrices", kNtscMatrixFilm, true, 92'000, 0, {0, 0, 0, 0}},
      {"PalVariableRate", kPalFilm, false, 92'000, 25 * 3600 * 25 + 24, {1, 0, 0, 24}},
      {"StillAtAFullBuffer", kPalStillFilm, true, kVideoCdBufferBits, 50, {0, 0, 2, 0}},
  };
}

// The source's sequence header and its first group's video, with the display numbers in coded order.
struct FirstGroup {
  Bytes sequence_header;
  Bytes video;
  std::vector<std::uint32_t> coded_display;
};

// The raster places of the coefficients in the order a sequence header lists them.
constexpr std::array<int, 64> kScanToRaster = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                               12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                               35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                               58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The matrices a sequence header loads, in raster order; empty where it loads none.
void ReadMatrices(const Bytes& header, ReencodeFormat& format) {
  std::size_t bit = 8 * 11 + 6;  // the load_intra_quantiser_matrix flag, after the fixed fields
  const auto read = [&](int count) {
    int value = 0;
    for (int k = 0; k < count; ++k, ++bit) value = value << 1 | (header.at(bit / 8) >> (7 - bit % 8) & 1);
    return value;
  };
  for (std::vector<std::uint16_t>* matrix : {&format.intra_matrix, &format.non_intra_matrix}) {
    if (read(1) == 0) continue;
    matrix->assign(64, 0);
    for (int raster : kScanToRaster) (*matrix)[raster] = static_cast<std::uint16_t>(read(8));
  }
}

class GroupReencoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
      if (!corpus::ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // 60 pictures of the film, encoded as a Video CD's track is.
  std::string MakeSource(const Film& film) const {
    const std::string path = folder_.Path("source.mpg");
    const std::string pattern = std::string(film.pattern) + "size=" + std::to_string(film.width) + "x" +
                                std::to_string(film.height) + ":rate=" + std::to_string(film.rate_numerator) + "/" +
                                std::to_string(film.rate_denominator);
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v",        "error", "-y",      "-f",       "lavfi",
                                        "-i",     pattern,    "-frames:v", "60",    "-target", film.target};
    command.insert(command.end(), film.encoding.begin(), film.encoding.end());
    command.push_back(path);
    const corpus::CommandResult made = RunCommand(command);
    EXPECT_EQ(made.exit_status, 0) << made.err;
    return path;
  }

  static FirstGroup ReadFirstGroup(const std::string& path) {
    const std::unique_ptr<FileSource> source = FileSource::Open(path);
    EXPECT_TRUE(source);
    if (!source) return {};
    const StreamGeometry geometry{false, 0, source->Size()};
    const PictureIndex index = BuildPictureIndex(*source, geometry);
    EXPECT_GE(index.gops.size(), 2u);
    if (index.gops.size() < 2) return {};
    const GopEntry& gop = index.gops[0];
    const SequenceHeaderEntry& sequence = index.sequence_headers.at(gop.sequence_header);
    const std::int64_t end = index.gops[1].offset;
    FirstGroup group;
    EXPECT_TRUE(AppendVideoBytes(*source, geometry, index.video_stream_code,
                                 {sequence.pack_offset, sequence.offset, sequence.end_offset}, kMaxVideoBytes,
                                 group.sequence_header));
    group.video = group.sequence_header;
    EXPECT_TRUE(AppendVideoBytes(*source, geometry, index.video_stream_code, {gop.pack_offset, gop.offset, end},
                                 kMaxVideoBytes, group.video));
    group.coded_display = CodedOrder(index, gop, gop, end);
    return group;
  }

  static ReencodeJob JobFor(const ReencodeCase& reencode_case, const FirstGroup& group) {
    const Film& film = reencode_case.film;
    ReencodeJob job;
    job.video = group.video;
    job.coded_display = group.coded_display;
    job.first = kFirst;
    job.last = kLast;
    job.format.width = film.width;
    job.format.height = film.height;
    job.format.rate_numerator = film.rate_numerator;
    job.format.rate_denominator = film.rate_denominator;
    job.format.bit_rate = kVideoCdBitRate;
    job.format.constant_rate = reencode_case.constant_rate;
    job.format.vbv_buffer_bits = kVideoCdBufferBits;
    ReadMatrices(group.sequence_header, job.format);
    job.initial_occupancy_bits = reencode_case.initial_occupancy_bits;
    job.time_code_picture = reencode_case.time_code_picture;
    return job;
  }

  // The pictures ffmpeg decodes from `path` (and `filter` picks), as raw 4:2:0 frames; fails on any complaint.
  Bytes DecodeRaw(const std::string& path, const std::string& filter) const {
    const std::string raw = folder_.Path("decoded.yuv");
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path};
    if (!filter.empty()) command.insert(command.end(), {"-vf", filter});
    command.insert(command.end(), {"-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw});
    const corpus::CommandResult decoded = RunCommand(command);
    EXPECT_EQ(decoded.exit_status, 0);
    EXPECT_EQ(decoded.err, "") << "decoding " << path;
    return TempFolder::Read(raw);
  }

  TempFolder folder_;
};

class ReencodedFirstGroup : public GroupReencoderTest, public ::testing::WithParamInterface<ReencodeCase> {};

// The group as an elementary stream: the source's sequence header, the group, the end code.
Bytes ElementaryStream(const Bytes& sequence_header, const ReencodedGroup& group) {
  Bytes stream = sequence_header;
  stream.insert(stream.end(), group.gop_header.begin(), group.gop_header.end());
  for (const Bytes& picture : group.pictures) stream.insert(stream.end(), picture.begin(), picture.end());
  stream.insert(stream.end(), {0x00, 0x00, 0x01, 0xB7});
  return stream;
}

// PSNR of each frame of `decoded` against `reference`, over all three planes.
std::vector<double> PsnrOfFrames(const Bytes& decoded, const Bytes& reference, std::size_t frame_size) {
  std::vector<double> psnr;
  for (std::size_t at = 0; at + frame_size <= std::min(decoded.size(), reference.size()); at += frame_size) {
    double squared_error = 0;
    for (std::size_t i = at; i < at + frame_size; ++i) {
      const double difference = double(decoded[i]) - double(reference[i]);
      squared_error += difference * difference;
    }
    const double mean = squared_error / static_cast<double>(frame_size);
    psnr.push_back(mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean));
  }
  return psnr;
}

void ExpectClosedWithTimeCode(const Bytes& header, const TimeCode& expected) {
  ASSERT_EQ(header.size(), 8u);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{0x00, 0x00, 0x01, 0xB8}));
  const std::uint32_t fields = std::uint32_t(header[4]) << 24 | header[5] << 16 | header[6] << 8 | header[7];
  EXPECT_TRUE(fields & 0x40) << "closed_gop";
  EXPECT_EQ(
      std::vector<std::uint32_t>({fields >> 26 & 0x1F, fields >> 20 & 0x3F, fields >> 13 & 0x3F, fields >> 7 & 0x3F}),
      std::vector<std::uint32_t>({std::uint32_t(expected.hours), std::uint32_t(expected.minutes),
                                  std::uint32_t(expected.seconds), std::uint32_t(expected.pictures)}));
}

void ExpectIntraThenPredicted(const std::string& stream, std::size_t count) {
  const corpus::CommandResult types = RunCommand({"ffprobe", "-v", "error", "-show_entries", "frame=pict_type", "-of",
                                                  "default=noprint_wrappers=1:nokey=1", stream});
  std::string intra_then_predicted = "I\n";
  for (std::size_t k = 1; k < count; ++k) intra_then_predicted += "P\n";
  EXPECT_EQ(types.err, "");
  EXPECT_EQ(types.out, intra_then_predicted);
}

constexpr int kVariableRateDelay = 0xFFFF;
int VbvDelayOf(const Bytes& picture) { return (picture[5] & 0x07) << 13 | picture[6] << 5 | picture[7] >> 3; }

// At a constant rate each picture's vbv_delay is the last one's, plus a picture's time, less its bits' time
// (stuffing included), and the buffer never holds more than its size.
void ExpectBufferFollowsTheRate(const ReencodeCase& reencode_case, const ReencodedGroup& group) {
  const double ticks_per_picture = 90000.0 * reencode_case.film.rate_denominator / reencode_case.film.rate_numerator;
  const double full_buffer = 90000.0 * kVideoCdBufferBits / kVideoCdBitRate;
  std::printf("  picture 0: %zu bytes, vbv_delay %d, from the initial occupancy %.1f\n", group.pictures[0].size(),
              VbvDelayOf(group.pictures[0]), 90000.0 * reencode_case.initial_occupancy_bits / kVideoCdBitRate);
  for (std::size_t k = 0; k + 1 < group.pictures.size(); ++k) {
    const double bits = 8.0 * double(group.pictures[k].size());
    const double predicted = VbvDelayOf(group.pictures[k]) + ticks_per_picture - 90000.0 * bits / kVideoCdBitRate;
    const Bytes& next = group.pictures[k + 1];
    const auto stuffing = std::find_if(next.rbegin(), next.rend(), [](std::uint8_t byte) { return byte != 0; });
    std::printf("  picture %zu: %zu bytes (%td trailing zeros), vbv_delay %d, predicted from the last %.1f\n", k + 1,
                next.size(), stuffing - next.rbegin(), VbvDelayOf(next), predicted);
    EXPECT_NEAR(VbvDelayOf(next), predicted, 1.0) << "picture " << k + 1;
    EXPECT_LE(VbvDelayOf(next), full_buffer) << "picture " << k + 1;
  }
}

TEST_P(ReencodedFirstGroup, DecodesCleanlyCloseToTheSource) {
  const ReencodeCase& reencode_case = GetParam();
  const Film& film = reencode_case.film;
  const std::string source = MakeSource(film);
  const FirstGroup first_group = ReadFirstGroup(source);
  ASSERT_FALSE(first_group.coded_display.empty());

  std::string failure;
  const std::optional<ReencodedGroup> group = ReencodeGroup(JobFor(reencode_case, first_group), failure);
  ASSERT_TRUE(group) << failure;
  EXPECT_EQ(failure, "");
  const std::size_t count = kLast - kFirst + 1;
  ASSERT_EQ(group->pictures.size(), count);
  ExpectClosedWithTimeCode(group->gop_header, reencode_case.time_code);

  const std::string stream = folder_.Write("group.m1v", ElementaryStream(first_group.sequence_header, *group));
  ExpectIntraThenPredicted(stream, count);
  const std::size_t frame_size = std::size_t(film.width) * film.height * 3 / 2;
  const Bytes decoded = DecodeRaw(stream, "");
  const Bytes reference =
      DecodeRaw(source, "trim=start_frame=" + std::to_string(kFirst) + ":end_frame=" + std::to_string(kLast + 1));
  ASSERT_EQ(decoded.size(), count * frame_size);
  ASSERT_EQ(reference.size(), count * frame_size);
  const std::vector<double> psnr = PsnrOfFrames(decoded, reference, frame_size);
  const double mean = std::accumulate(psnr.begin(), psnr.end(), 0.0) / double(psnr.size());
  const double least = *std::min_element(psnr.begin(), psnr.end());
  std::ostringstream figures;
  for (double value : psnr) figures << " " << std::round(value * 10) / 10;
  std::printf("%s: PSNR mean %.2f dB, least %.2f dB; by picture:%s\n", reencode_case.name, mean, least,
              figures.str().c_str());
  EXPECT_GE(mean, kMeanPsnrGoal);
  EXPECT_GE(least, kLeastPsnrGoal);

  if (reencode_case.constant_rate) {
    ExpectBufferFollowsTheRate(reencode_case, *group);
  } else {
    for (const Bytes& picture : group->pictures) EXPECT_EQ(VbvDelayOf(picture), kVariableRateDelay);
  }
}

INSTANTIATE_TEST_SUITE_P(VideoCd, ReencodedFirstGroup, ::testing::ValuesIn(ReencodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked for B pictures, at one quantiser: two between anchors, each after
// the anchor it is shown before in coded order, their display places said,
// and the group decodes in display order close to the source.
TEST_F(GroupReencoderTest, BPicturesFollowTheirAnchorsAndShowInOrder) {
  const std::string source = MakeSource(kNtscFilm);
  const FirstGroup first_group = ReadFirstGroup(source);
  ReencodeJob job = JobFor(kNtsc, first_group);
  job.b_pictures = true;
  job.quantiser = 4;
  std::string failure;
  const std::optional<ReencodedGroup> group = ReencodeGroup(job, failure);
  ASSERT_TRUE(group) << failure;
  const std::size_t count = kLast - kFirst + 1;
  ASSERT_EQ(group->pictures.size(), count);
  // I0 P3 B1 B2 P6 B4 B5 P9 B7 B8 P11 B10: the last picture an anchor.
  EXPECT_EQ(group->shown, (std::vector<std::uint32_t>{0, 3, 1, 2, 6, 4, 5, 9, 7, 8, 11, 10}));

  const std::string stream = folder_.Write("group.m1v", ElementaryStream(first_group.sequence_header, *group));
  const corpus::CommandResult types = RunCommand({"ffprobe", "-v", "error", "-show_entries", "frame=pict_type", "-of",
                                                  "default=noprint_wrappers=1:nokey=1", stream});
  EXPECT_EQ(types.out, "I\nB\nB\nP\nB\nB\nP\nB\nB\nP\nB\nP\n");
  const std::size_t frame_size = std::size_t(kNtscFilm.width) * kNtscFilm.height * 3 / 2;
  const Bytes decoded = DecodeRaw(stream, "");
  const Bytes reference =
      DecodeRaw(source, "trim=start_frame=" + std::to_string(kFirst) + ":end_frame=" + std::to_string(kLast + 1));
  ASSERT_EQ(decoded.size(), count * frame_size);
  const std::vector<double> psnr = PsnrOfFrames(decoded, reference, frame_size);
  EXPECT_GE(*std::min_element(psnr.begin(), psnr.end()), kLeastPsnrGoal);
}

// Jobs the video cannot satisfy come back as none, with why.
TEST_F(GroupReencoderTest, RefusesWhatTheVideoDoesNotHold) {
  const FirstGroup first_group = ReadFirstGroup(MakeSource(kNtscFilm));
  ASSERT_GE(first_group.coded_display.size(), kLast + 1);
  const std::uint32_t after_group = static_cast<std::uint32_t>(first_group.coded_display.size());
  struct Refusal {
    const char* name;
    std::uint32_t first, last;
    std::size_t numbers_dropped;  // from the end of coded_display
    const char* failure;
  };
  const std::vector<Refusal> refusals = {
      {"one number fewer than pictures", kFirst, kLast, 1, "not the"},
      {"pictures past the group", after_group - 3, after_group + 2, 0, "gave no picture"},
      {"more pictures than the video holds", 0, after_group + 5, 0, "fewer than"},
      {"first after last", kLast, kFirst, 0, "comes after"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ReencodeJob job = JobFor(kNtsc, first_group);
    job.first = refusal.first;
    job.last = refusal.last;
    job.coded_display.resize(job.coded_display.size() - refusal.numbers_dropped);
    std::string failure;
    EXPECT_FALSE(ReencodeGroup(job, failure));
    EXPECT_NE(failure.find(refusal.failure), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace splicery
