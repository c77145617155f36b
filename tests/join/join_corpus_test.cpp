// Edit lists of the corpus's material written as one stream and checked by
// decoding: the pictures are the sources' own in order, the decoders say
// nothing, the times run on across every join, the pictures are decoded one
// picture's time apart whatever packets they share, the audio ends with the
// video however many joins there are, and a joined Video CD stream is still
// one. Segments that cannot be joined are refused before the target exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "clock_check.h"
#include "corpus_sources.h"
#include "exact_cut_fixture.h"
#include "external_tools.h"
#include "join/join_error.h"
#include "join_files.h"
#include "media_probe.h"
#include "mpeg/system_header.h"
#include "recording_host.h"
#include "stream_fixture.h"
#include "whole_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A segment by display numbers, with the pictures a decoder shows of it.
struct Piece {
  fs::path source;
  int first = 0;
  int last = 0;
  std::optional<int> track = std::nullopt;  // of a disc image
  fs::path material = {};                   // a file with the source's pictures, when the source is no such file
};

Segment SegmentOf(const Piece& piece) {
  return {{piece.source.string(), piece.track},
          {PictureMark::Unit::Picture, piece.first},
          PictureMark{PictureMark::Unit::Picture, piece.last}};
}

// Pictures in display order from a cut's I picture (the last at or before
// `first`) through `last`, and after a last B picture through the anchor it
// refers forward to.
std::vector<std::string> ShownPictures(const Piece& piece) {
  const fs::path& material = piece.material.empty() ? piece.source : piece.material;
  const std::string types = MaterialPictureTypes(material);
  const std::vector<std::string> checksums = MaterialVideoChecksums(material);
  int intra = piece.first;
  while (intra > 0 && types[static_cast<std::size_t>(intra)] != 'I') --intra;
  return {checksums.begin() + intra, checksums.begin() + LastShownPicture(types, piece.last) + 1};
}

// The pictures the log's segment lines name ("pictures N-M"), and those its
// "Joined" line counts.
std::pair<int, int> LoggedPictureCounts(const std::string& log) {
  int segments = 0;
  int joined = -1;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    int first = 0;
    int last = 0;
    int count = 0;
    const std::size_t pictures = line.find(" pictures ");
    if (line.rfind("[INFO] Segment ", 0) == 0 && pictures != std::string::npos &&
        std::sscanf(line.c_str() + pictures, " pictures %d-%d", &first, &last) == 2) {
      segments += last - first + 1;
    }
    if (std::sscanf(line.c_str(), "[INFO] Joined %*d segments: %d pictures", &count) == 1) joined = count;
  }
  return {segments, joined};
}

// The pictures each seam pauses for, as the log's lines for late segments say.
std::vector<int> LoggedPauses(const std::vector<std::string>& log) {
  std::vector<int> pauses;
  for (const std::string& line : log) {
    int pictures = 0;
    if (std::sscanf(line.c_str(), "[INFO] Segment %*d: starts %d picture", &pictures) == 1) pauses.push_back(pictures);
  }
  return pauses;
}

// The clock references of every pack header, in file order.
std::vector<std::uint64_t> ClockReferences(const fs::path& file) {
  const std::vector<unsigned char> bytes = ReadWholeFile<std::vector<unsigned char>>(file);
  std::vector<std::uint64_t> clocks;
  for (std::size_t i = 0; i + 12 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xBA) continue;
    const unsigned char* h = &bytes[i];
    clocks.push_back(static_cast<std::uint64_t>((h[4] >> 1) & 7) << 30 | std::uint64_t{h[5]} << 22 |
                     static_cast<std::uint64_t>(h[6] >> 1) << 15 | std::uint64_t{h[7]} << 7 |
                     static_cast<std::uint64_t>(h[8] >> 1));
  }
  return clocks;
}

class JoinCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = CorpusUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    target_ = CurrentTestOutputFolder() / "joined.mpg";
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }

  fs::path Copy(const std::string& file) { return PrivateCopy(CorpusPath({"", file, false})); }

  EngineStatus Join(const std::vector<Piece>& pieces) {
    EditList list;
    for (const Piece& piece : pieces) list.segments.push_back(SegmentOf(piece));
    return WriteJoin(list, target_.string(), {}, host_);
  }

  // Joined, decoded without a message, the pictures of every piece in order.
  void ExpectJoinedPictures(const std::vector<Piece>& pieces) {
    ASSERT_EQ(Join(pieces), EngineStatus::Completed) << ::testing::PrintToString(host_.writing_log);
    const DecodedMedia decoded = DecodeMedia(target_);
    EXPECT_EQ(decoded.exit_status, 0);
    EXPECT_EQ(decoded.messages, "");
    std::vector<std::string> expected;
    for (const Piece& piece : pieces) {
      const std::vector<std::string> shown = ShownPictures(piece);
      expected.insert(expected.end(), shown.begin(), shown.end());
    }
    EXPECT_EQ(decoded.video_frames, expected);
  }

  // Each segment's packs keep the lead over their decoding times their source gave them.
  void ExpectOnTheClock(const std::vector<Piece>& pieces) const {
    std::vector<fs::path> sources;
    for (const Piece& piece : pieces) sources.push_back(piece.source);
    EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target_, sources), "");
  }

  // One picture period between every two pictures shown, across the joins.
  void ExpectShownAPictureApart(double picture_seconds) const {
    const std::vector<double> times = ProbeVideoFrameTimes(target_);
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_NEAR(times[i] - times[i - 1], picture_seconds, 0.0005) << "at picture " << i;
    }
  }

  // Shown a picture apart, and the clock references strictly rising.
  void ExpectContinuousTimes(double picture_seconds) const {
    ExpectShownAPictureApart(picture_seconds);
    const std::vector<std::uint64_t> clocks = ClockReferences(target_);
    for (std::size_t i = 1; i < clocks.size(); ++i) EXPECT_LT(clocks[i - 1], clocks[i]) << "at pack " << i;
  }

  fs::path target_;
  RecordingHost host_;
};

constexpr double kNtscPicture = 1001.0 / 30000.0;

TEST_F(JoinCorpus, TwoPartsOfOneEncodeShowBothInOrder) {
  const fs::path source = Copy("bframes.mpg");
  ExpectJoinedPictures({{source, 0, 51}, {source, 63, 119}});
  ExpectOnTheClock({{source, 0, 51}, {source, 63, 119}});
  ExpectContinuousTimes(kNtscPicture);
  ASSERT_GE(host_.writing_log.size(), 2u);
  EXPECT_EQ(host_.writing_log[0], "[INFO] Indexing segment 1 of 2: " + source.string());
  EXPECT_EQ(host_.writing_log[1], "[INFO] Segment 1: " + source.string() + " pictures 0-51 (0:00:00.000-0:00:01.702)");
  EXPECT_EQ(host_.writing_log.back(), "[INFO] Wrote " + std::to_string(fs::file_size(target_)) + " bytes");
}

TEST_F(JoinCorpus, RangesOfTwoSourcesInAnyOrder) {
  const fs::path dat = Copy("MPEGAV/AVSEQ01.DAT");
  const fs::path stream = Copy("ntsc-vcd.mpg");
  ExpectJoinedPictures({{dat, 40, 70}, {stream, 5, 100}, {dat, 0, 20}, {dat, 100, 119}});
  ExpectOnTheClock({{dat, 40, 70}, {stream, 5, 100}, {dat, 0, 20}, {dat, 100, 119}});
  ExpectContinuousTimes(kNtscPicture);
}

// A joined Video CD stream keeps the sector-sized packs, the last one too,
// and the source's two system headers (the video's and the audio's), and is
// accepted as a track, with its last segment ending at the last
// picture of a DAT file, of a disc image's track, or of a plain copy of the
// track that still has the empty sectors and the end code `convert` adds.
TEST_F(JoinCorpus, JoinedVideoCdStreamIsStillOne) {
  if (!ToolAvailable("vcdimager")) GTEST_SKIP() << "vcdimager is not installed";
  const fs::path dat = Copy("MPEGAV/AVSEQ01.DAT");
  const fs::path converted = CurrentTestOutputFolder() / "converted.mpg";
  const CommandResult convert = RunCommand({CliPath().string(), "convert", dat.string(), converted.string()});
  ASSERT_EQ(convert.exit_status, 0) << convert.err;
  const fs::path image = CorpusPath({"", "vcd.cue", false});
  const std::vector<Piece> sources = {{dat}, {converted, 0, 0, std::nullopt, dat}, {image, 0, 0, 2, dat}};
  for (const Piece& source : sources) {
    SCOPED_TRACE(source.source.filename().string());
    std::vector<Piece> pieces;
    for (const auto& [first, last] : {std::pair{0, 119}, std::pair{18, 60}, std::pair{90, 119}}) {
      pieces.push_back({source.source, first, last, source.track, source.material});
    }
    ExpectJoinedPictures(pieces);
    ExpectOnTheClock(pieces);
    // vcdimager warns on standard output, also of an image it writes over.
    const fs::path authored = CurrentTestOutputFolder() / source.source.stem();
    const CommandResult made = RunCommand({"vcdimager", "-t", "vcd2", "-c", authored.string() + ".cue", "-b",
                                           authored.string() + ".bin", target_.string()});
    EXPECT_EQ(made.exit_status, 0) << made.err;
    EXPECT_EQ((made.out + made.err).find("WARN"), std::string::npos) << made.out << made.err;
    const std::string bytes = ReadWholeFile(target_);
    EXPECT_EQ(bytes.size() % 2324, 0u);
    for (std::size_t at = 0; at < bytes.size(); at += 2324) {
      ASSERT_EQ(bytes.compare(at, 4, "\x00\x00\x01\xBA"s), 0) << "no pack at " << at;
    }
    using fixture::Bytes;
    const std::vector<Bytes> headers = fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(target_));
    EXPECT_EQ(headers, fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(dat)));
    EXPECT_EQ(headers.size(), 2u);
    const CommandResult verified = RunCommand({CliPath().string(), "verify", target_.string()});
    EXPECT_NE(verified.out.find("; audio buffer peak "), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find(" of 4,096 bytes\n"), std::string::npos) << verified.out;
  }
}

// A Video CD stream joined with one whose single system header bounds both
// its streams: one header, at the start, covers every stream of both.
TEST_F(JoinCorpus, SourcesWithOtherSystemHeadersShareOneThatCoversThem) {
  const fs::path dat = Copy("MPEGAV/AVSEQ01.DAT");
  const fs::path other = CurrentTestOutputFolder() / "other.mpg";
  ASSERT_EQ(RunCommand({"ffmpeg",      "-nostdin",   "-v",   "error",
                        "-f",          "lavfi",      "-i",   "testsrc=size=352x240:rate=30000/1001:duration=1",
                        "-f",          "lavfi",      "-i",   "sine=sample_rate=44100:duration=1",
                        "-c:v",        "mpeg1video", "-c:a", "mp2",
                        "-ac",         "2",          "-f",   "mpeg",
                        other.string()})
                .exit_status,
            0);
  using fixture::Bytes;
  const std::vector<Bytes> others = fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(other));
  ASSERT_EQ(others.size(), 1u);
  ASSERT_EQ(Join({{dat, 0, 20}, {other, 0, 20}}), EngineStatus::Completed)
      << ::testing::PrintToString(host_.writing_log);
  const std::vector<Bytes> headers = fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(target_));
  ASSERT_EQ(headers.size(), 1u);
  const std::optional<SystemBounds> bounds = ParseSystemHeader(headers.front());
  ASSERT_TRUE(bounds);
  const std::optional<SystemBounds> other_bounds = ParseSystemHeader(others.front());
  ASSERT_TRUE(other_bounds);
  EXPECT_EQ(bounds->audio_bound, 1);
  EXPECT_EQ(bounds->video_bound, 1);
  EXPECT_EQ(bounds->rate_bound, std::max(other_bounds->rate_bound, 3528u));
  ASSERT_EQ(bounds->buffers.count(0xE0), 1u);
  ASSERT_EQ(bounds->buffers.count(0xC0), 1u);
  EXPECT_GE(bounds->buffers.at(0xE0).first, std::max<std::int64_t>(other_bounds->buffers.at(0xE0).first, 47104));
  EXPECT_EQ(bounds->buffers.at(0xC0).first, 4096);
}

// The first of two B pictures in a row at or after `from`: a segment that
// ends there shows the next one too, and the anchor after them.
int FirstOfTwoBPictures(const fs::path& source, int from) {
  const std::string types = MaterialPictureTypes(source);
  for (auto n = static_cast<std::size_t>(from); n + 1 < types.size(); ++n) {
    if (types[n] == 'B' && types[n + 1] == 'B') return static_cast<int>(n);
  }
  return from;
}

// Kept ranges cut with splicery-cli, of streams ffmpeg makes here: small
// pictures several to a packet, so that only the first that begins in a
// packet has a time stamp, the I pictures among them; and film with two B
// pictures to an anchor, as the corpus's stream with B pictures has, some
// segments ending with the first of two. Every
// picture is decoded one picture's time after the one before, across the
// joins and where a cut starts on an I picture without a stamp of its own;
// every picture a segment shows is shown, and the log counts them.
TEST_F(JoinCorpus, KeptRangesAreDecodedAPictureApartAndShownWhole) {
  const fs::path small = CurrentTestOutputFolder() / "small-pictures.mpg";
  const fs::path film = CurrentTestOutputFolder() / "film.mpg";
  const std::vector<std::string> make = {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i"};
  std::vector<std::string> small_command = make;
  small_command.insert(small_command.end(), {"testsrc2=size=160x120:rate=24", "-t", "7", "-c:v", "mpeg1video", "-b:v",
                                             "100k", "-bf", "2", "-g", "12", "-f", "mpeg", small.string()});
  std::vector<std::string> film_command = make;
  film_command.insert(film_command.end(), {"testsrc2=size=352x240:rate=24000/1001",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=sample_rate=44100",
                                           "-t",
                                           "7",
                                           "-c:v",
                                           "mpeg1video",
                                           "-bf",
                                           "2",
                                           "-g",
                                           "12",
                                           "-c:a",
                                           "mp2",
                                           "-ar",
                                           "44100",
                                           "-f",
                                           "mpeg",
                                           film.string()});
  ASSERT_EQ(RunCommand(small_command).exit_status, 0);
  ASSERT_EQ(RunCommand(film_command).exit_status, 0);
  const fs::path bframes = Copy("bframes.mpg");
  const int last_b = FirstOfTwoBPictures(bframes, 60);
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    bool frame_exact;
    double picture_seconds;
  } cases[] = {
      {"small pictures", {{small, 72, 143}, {small, 0, 36}}, false, 1 / 24.0},
      {"small pictures, frame-exact", {{small, 72, 143}, {small, 0, 36}}, true, 1 / 24.0},
      {"small pictures, a cut alone", {{small, 72, 143}}, false, 1 / 24.0},
      {"last B before another", {{film, 115, 144}, {film, 32, 64}}, false, 1001 / 24000.0},
      {"last B before another, 29.97", {{bframes, 40, last_b}, {bframes, 5, 30}}, false, kNtscPicture},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    target_ = CurrentTestOutputFolder() / ("kept-" + std::to_string(++made) + ".mpg");
    std::vector<std::string> command = {CliPath().string(), "cut", c.pieces.front().source.string(), target_.string()};
    for (const Piece& piece : c.pieces) {
      command.insert(command.end(), {"--keep", std::to_string(piece.first) + "-" + std::to_string(piece.last)});
    }
    if (c.frame_exact) command.push_back("--frame-exact");
    const CommandResult run = RunCommand(command);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    const CommandResult decode =
        RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target_.string(), "-f", "null", "-"});
    EXPECT_EQ(decode.err, "");
    EXPECT_EQ(UnevenDecodingTimes(target_, c.picture_seconds), "");
    ExpectShownAPictureApart(c.picture_seconds);
    const std::vector<std::string> decoded = VideoChecksums(target_);
    const auto [segment_pictures, joined_pictures] = LoggedPictureCounts(run.out);
    EXPECT_EQ(joined_pictures, segment_pictures) << run.out;
    EXPECT_EQ(static_cast<int>(decoded.size()), joined_pictures) << run.out;
    ExpectOnTheClock(c.pieces);
    if (c.frame_exact) continue;
    std::vector<std::string> expected;
    for (const Piece& piece : c.pieces) {
      const std::vector<std::string> shown = ShownPictures(piece);
      expected.insert(expected.end(), shown.begin(), shown.end());
    }
    EXPECT_EQ(decoded, expected);
  }
}

// Each join carries over the part of an audio frame the segment could not
// keep, so after twenty the audio still ends within a frame of the video.
TEST_F(JoinCorpus, AudioEndsWithTheVideoAfterTwentyJoins) {
  const fs::path source = Copy("bframes.mpg");
  std::vector<Piece> pieces;
  for (int i = 0; i < 21; ++i) {
    const int first = (i * 37) % 90;
    pieces.push_back({source, first, first + 25});
  }
  ASSERT_EQ(Join(pieces), EngineStatus::Completed);
  const std::vector<DecodedFrame> video = ProbeDecodedFrames(target_, "v:0");
  const std::vector<DecodedFrame> audio = ProbeDecodedFrames(target_, "a:0");
  ASSERT_FALSE(video.empty());
  ASSERT_FALSE(audio.empty());
  double video_end = 0;
  for (const DecodedFrame& frame : video) video_end = std::max(video_end, frame.time + kNtscPicture);
  const double audio_end = audio.back().time + audio.back().length;
  EXPECT_LT(std::abs(audio_end - video_end), audio.back().length);
  EXPECT_LT(std::abs(audio.front().time - video.front().time), audio.front().length);
  ExpectOnTheClock(pieces);
  // Where a seam must pause for the mux rate, the log says so, and nowhere else.
  const std::vector<double> times = ProbeVideoFrameTimes(target_);
  std::vector<int> pauses;
  for (std::size_t i = 1; i < times.size(); ++i) {
    const long steps = std::lround((times[i] - times[i - 1]) / kNtscPicture);
    if (steps != 1) pauses.push_back(static_cast<int>(steps - 1));
  }
  EXPECT_EQ(pauses, LoggedPauses(host_.writing_log));
}

// Sources long enough to have a middle far from the seam, whose packs go out
// as their sources sent them: the whole join keeps to the clock, every
// picture of both is there, and the pictures stay a period apart.
TEST_F(JoinCorpus, LongSourcesKeepTheirClockFromEndToEnd) {
  std::vector<Piece> pieces;
  for (const char* pattern : {"testsrc2", "smptebars"}) {
    const fs::path source = CurrentTestOutputFolder() / (std::string(pattern) + ".mpg");
    const CommandResult made =
        RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    std::string(pattern) + "=size=352x240:rate=30000/1001:duration=30", "-f", "lavfi", "-i",
                    "sine=sample_rate=44100:duration=30", "-target", "ntsc-vcd", "-shortest", source.string()});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    pieces.push_back({source, 0, 898});
  }
  ASSERT_EQ(Join(pieces), EngineStatus::Completed) << ::testing::PrintToString(host_.writing_log);
  ExpectOnTheClock(pieces);
  const DecodedMedia decoded = DecodeMedia(target_);
  EXPECT_EQ(decoded.messages, "");
  EXPECT_EQ(decoded.video_frames.size(), 2u * 899u);
  ExpectShownAPictureApart(kNtscPicture);
}

// The refusals name the segment and what differs; the target never exists.
TEST_F(JoinCorpus, UnlikeSegmentsAreRefusedBeforeTheTargetExists) {
  const fs::path ntsc = Copy("MPEGAV/AVSEQ01.DAT");
  const fs::path pal = Copy("MPEGAV/AVSEQ02.DAT");
  const fs::path film = Copy("film.mpg");
  const fs::path unstamped = CurrentTestOutputFolder() / "unstamped.mpg";
  {
    const fixture::Bytes stream = fixture::ShapedPlainStream({});
    std::ofstream(unstamped, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  }
  struct Case {
    std::vector<Piece> pieces;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{ntsc, 0, 20}, {ntsc, 30, 40}, {pal, 0, 10}},
       "Join: segment 3: 352x288 at 25 pictures/s; segment 1 is 352x240 at 29.97"},
      {{{film, 0, 10}, {ntsc, 0, 10}}, "Join: segment 2: 352x240 at 29.97 pictures/s; segment 1 is 320x240 at 23.976"},
      {{{ntsc, 50, 40}}, "Join: segment 1: Exact cut: the first picture 50 comes after the last 40"},
      {{{ntsc, 0, 10}, {unstamped, 0, 10}}, "Join: segment 2: its pictures carry no time stamps or rate to join by"},
      {{{ntsc, 0, 10}, {ntsc, 500, 600}},
       "Join: segment 2: Exact cut: the first picture 500 is past the last picture 119"},
  };
  for (const Case& refused : cases) {
    try {
      Join(refused.pieces);
      ADD_FAILURE() << "not refused: " << refused.message;
    } catch (const JoinError& error) {
      EXPECT_EQ(error.what(), refused.message);
    }
    EXPECT_FALSE(fs::exists(target_)) << refused.message;
  }
}

TEST_F(JoinCorpus, MissingSourceFailsBeforeTheTargetExists) {
  const fs::path dat = Copy("MPEGAV/AVSEQ01.DAT");
  EXPECT_EQ(Join({{dat, 0, 10}, {dat.parent_path() / "missing.dat", 0, 10}}), EngineStatus::WriteFailed);
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_EQ(host_.writing_log.back(),
            "[ERROR] Error reading source file: " + (dat.parent_path() / "missing.dat").string());
}

// Audio of another sampling rate, and MPEG-2 video, made by ffmpeg here.
TEST_F(JoinCorpus, OtherAudioAndMpeg2VideoAreRefused) {
  const fs::path dat = Copy("MPEGAV/AVSEQ01.DAT");
  const fs::path other_audio = CurrentTestOutputFolder() / "48k.mpg";
  const fs::path mpeg2 = CurrentTestOutputFolder() / "mpeg2.mpg";
  const std::vector<std::string> input = {"ffmpeg", "-nostdin", "-v", "error",
                                          "-f",     "lavfi",    "-i", "testsrc=size=352x240:rate=30000/1001:duration=1",
                                          "-f",     "lavfi",    "-i", "sine=sample_rate=48000:duration=1"};
  std::vector<std::string> audio_command = input;
  audio_command.insert(audio_command.end(),
                       {"-c:v", "mpeg1video", "-c:a", "mp2", "-ac", "2", "-f", "mpeg", other_audio.string()});
  std::vector<std::string> mpeg2_command = input;
  mpeg2_command.insert(mpeg2_command.end(),
                       {"-c:v", "mpeg2video", "-c:a", "mp2", "-ar", "44100", "-ac", "2", "-f", "vob", mpeg2.string()});
  ASSERT_EQ(RunCommand(audio_command).exit_status, 0);
  ASSERT_EQ(RunCommand(mpeg2_command).exit_status, 0);
  const struct {
    fs::path second;
    std::string message;
  } cases[] = {
      {other_audio,
       "Join: segment 2: audio stream 0xC0 at 48000 Hz, layer II, stereo; segment 1 has audio stream 0xC0 at 44100 "
       "Hz, layer II, stereo"},
      {mpeg2, "Join: segment 2: MPEG-2 video: exact cuts are for MPEG-1 video"},
  };
  for (const auto& refused : cases) {
    try {
      Join({{dat, 0, 10}, {refused.second, 0, 10}});
      ADD_FAILURE() << "not refused: " << refused.message;
    } catch (const JoinError& error) {
      EXPECT_EQ(error.what(), refused.message);
    }
    EXPECT_FALSE(fs::exists(target_));
  }
}

// What verify finds in a stream that starts as a Video CD and goes on in packs of another kind.
const std::vector<std::string> kNoVideoCdLayout = {"Video CD pack of another size", "Video CD pack of another mux rate",
                                                   "Video CD buffer bound too large",
                                                   "Video CD end code outside its last pack"};

// Film pictures [first, end) of a moving pattern, with a tone, as one disc's stream.
std::vector<std::string> DiscCommand(const fs::path& target, int first, int end,
                                     const std::vector<std::string>& encoding) {
  const std::string film = "testsrc2=size=352x288:rate=25:duration=12";
  std::vector<std::string> command = {"ffmpeg",
                                      "-nostdin",
                                      "-v",
                                      "error",
                                      "-y",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      film,
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "sine=frequency=440:sample_rate=44100:duration=12",
                                      "-filter_complex",
                                      "[0:v]trim=start_frame=" + std::to_string(first) +
                                          ":end_frame=" + std::to_string(end) +
                                          ",setpts=PTS-STARTPTS[v];[1:a]atrim=" + std::to_string(first / 25.0) + ":" +
                                          std::to_string(end / 25.0) + ",asetpts=PTS-STARTPTS[a]",
                                      "-map",
                                      "[v]",
                                      "-map",
                                      "[a]"};
  command.insert(command.end(), encoding.begin(), encoding.end());
  command.push_back(target.string());
  return command;
}

// Disc 2, encoded apart with other settings, begins with the last 5 seconds
// of disc 1 (film pictures 75-199): the join leaves them out wherever the
// segment of disc 1 starts, but for the pictures before the first new one
// that an exact cut starts with, from its I picture, and the log counts;
// a frame-exact join leaves those out too.
TEST_F(JoinCorpus, TwoDiscsThatOverlapJoinAsOneFilm) {
  const fs::path first = CurrentTestOutputFolder() / "disc1.mpg";
  const fs::path second = CurrentTestOutputFolder() / "disc2.mpg";
  ASSERT_EQ(RunCommand(DiscCommand(first, 0, 200, {"-target", "pal-vcd"})).exit_status, 0);
  ASSERT_EQ(RunCommand(DiscCommand(second, 75, 275,
                                   {"-c:v", "mpeg1video", "-q:v", "8", "-g", "18", "-bf", "1", "-c:a", "mp2", "-ar",
                                    "44100", "-ac", "2", "-b:a", "224k", "-f", "mpeg"}))
                .exit_status,
            0);
  const fs::path list = CurrentTestOutputFolder() / "inside.txt";
  std::ofstream(list) << first.string() << "\t100\t199\n" << second.string() << "\t0\n";
  const std::string seam = "[INFO] Overlap: the seam repeats ";
  const struct {
    const char* name;
    std::vector<std::string> sources;  // or the list
    bool frame_exact;
    std::string overlap;  // the log's line
    int pictures;         // disc 1's segment and disc 2's new pictures
    int most_repeated;    // pictures of disc 2 an exact cut may start with before its new ones (a group)
    int most_before;      // and of disc 1 before its segment's first picture
  } cases[] = {
      {"WholeDiscs",
       {first.string(), second.string()},
       false,
       "pictures 0-124 of " + second.string() + " repeat pictures 75-199 of " + first.string(),
       275,
       18,
       0},
      // Disc 1's segment, shown from its I picture 90, lies inside the repeat: disc 2 starts after the match of
      // its last picture.
      {"EarlierSegmentStartsInsideTheRepeat",
       {"--list", list.string()},
       false,
       "pictures 15-124 of " + second.string() + " repeat pictures 90-199 of " + first.string(),
       100 + 75,
       18,
       15},
      {"FrameExact",
       {first.string(), second.string()},
       true,
       "pictures 0-124 of " + second.string() + " repeat pictures 75-199 of " + first.string(),
       275,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> command = {CliPath().string(), "join", target_.string()};
    command.insert(command.end(), c.sources.begin(), c.sources.end());
    command.push_back("--trim-overlap");
    if (c.frame_exact) command.push_back("--frame-exact");
    const CommandResult run = RunCommand(command);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[INFO] Overlap: " + c.overlap + "\n"), std::string::npos) << run.out;
    const std::size_t seam_at = run.out.find(seam);
    const int repeated = seam_at == std::string::npos ? 0 : std::stoi(run.out.substr(seam_at + seam.size()));
    if (seam_at != std::string::npos) {
      EXPECT_NE(run.out.find(std::to_string(repeated) + " pictures; --frame-exact removes them\n", seam_at),
                std::string::npos)
          << run.out;
    }
    EXPECT_EQ(c.frame_exact, repeated == 0) << run.out;
    EXPECT_LE(repeated, c.most_repeated);
    const DecodedMedia decoded = DecodeMedia(target_);
    EXPECT_EQ(decoded.messages, "");
    EXPECT_GE(decoded.video_frames.size(), static_cast<std::size_t>(c.pictures + repeated));
    EXPECT_LE(decoded.video_frames.size(), static_cast<std::size_t>(c.pictures + repeated + c.most_before));
    // Disc 2's packs are not a Video CD's: the stream that starts as disc 1 does is not one, but keeps to its clock.
    if (c.frame_exact) {
      EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target_, {first, second}, kNoVideoCdLayout), "");
    }
  }
}

}  // namespace
}  // namespace splicery::corpus
