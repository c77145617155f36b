/*
 * Makes one exact cut by running splicery-cli on a private copy of the source, then judges the cut
 * against the source with ffmpeg, ffprobe and the program's own verify command. CutPictures has to
 * run first, directly or through Cut: it sets the paths, picture numbers, checksums and trace text
 * that the Expect methods read. Picture numbers count from 0 in display order, and both ends of a
 * range are included.
 */
#include "exact_cut_fixture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "clock_check.h"
#include "corpus_sources.h"
#include "media_probe.h"
#include "stream_fixture.h"
#include "temp_file.h"
#include "whole_file.h"

namespace splicery::corpus {

namespace {

// Where a stream's decoded frames begin and end, in seconds, and the longest frame.
struct Span {
  double first = 0;
  double end = 0;
  double longest_frame = 0;
};

// Takes the extremes over all frames rather than the first and last entry, so the frames need not
// come in time order.
std::optional<Span> SpanOf(const std::vector<DecodedFrame>& frames) {
  if (frames.empty()) return std::nullopt;
  Span span{frames.front().time, frames.front().time + frames.front().length, 0};
  for (const DecodedFrame& frame : frames) {
    span.first = std::min(span.first, frame.time);
    span.end = std::max(span.end, frame.time + frame.length);
    span.longest_frame = std::max(span.longest_frame, frame.length);
  }
  return span;
}

// "of 4,096 bytes" after the audio's buffer peak in what splicery-cli verify prints; empty without audio.
std::string AudioBufferSize(const std::filesystem::path& stream) {
  const std::string out = RunCommand({CliPath().string(), "verify", stream.string()}).out;
  const std::string audio = "; audio buffer peak ";
  const std::size_t at = out.find(audio);
  if (at == std::string::npos) return "";
  // Keeps the text from " of " to the end of the line. The peak before it is left out, because a
  // cut may fill the buffer differently from its source while the size must agree.
  const std::size_t of = out.find(" of ", at);
  return out.substr(of, out.find('\n', of) - of);
}

}  // namespace

void PrintTo(const PictureRange& range, std::ostream* out) { *out << range.name; }

// Steps forward until it stands on a picture that is not B: with types IBBPBBP, last 4 gives 6,
// and last 3 stays 3. B pictures at the very end have no later anchor, so the walk stops at the
// source's last picture.
int LastShownPicture(const std::string& types, int last) {
  while (last + 1 < static_cast<int>(types.size()) && types[static_cast<std::size_t>(last)] == 'B') ++last;
  return last;
}

// With 100 pictures the start is 50 and the search for the pair begins at 60; without a pair the
// end is 70. In a short source the fallback is held to the last picture.
std::pair<int, int> MiddleToFirstOfTwoBPictures(int pictures, const std::string& types) {
  const int start = pictures / 2;
  for (int n = start + 10; n + 1 < pictures; ++n) {
    if (types[static_cast<std::size_t>(n)] == 'B' && types[static_cast<std::size_t>(n) + 1] == 'B') return {start, n};
  }
  return {start, std::min(start + 20, pictures - 1)};
}

void ExactCutTest::TearDown() { KeepOutputFolderOnlyOnFailure(); }

void ExactCutTest::Cut(const std::filesystem::path& source, const PictureRange& range) {
  const std::string types = MaterialPictureTypes(source);
  const auto pictures = static_cast<int>(types.size());
  ASSERT_GT(pictures, 0) << "ffprobe finds no picture in " << source;
  const auto [start, end] = range.frames(pictures, types);
  CutPictures(source, start, end);
}

// A failed ASSERT leaves only this method, not the test that called it, and the members set after
// that point keep their earlier values.
void ExactCutTest::CutPictures(const std::filesystem::path& source, int start, int end) {
  source_ = source;
  // The engine holds its source exclusively: tests running alongside each hand it their own copy.
  const std::filesystem::path engine_source = PrivateCopy(source);
  const std::string types = MaterialPictureTypes(source);
  original_ = MaterialVideoChecksums(source);
  // The picture types and the checksums are both indexed by display number, so they must describe
  // the same pictures one for one.
  ASSERT_EQ(types.size(), original_.size()) << "ffprobe and ffmpeg count different pictures in " << source;
  const auto pictures = static_cast<int>(types.size());
  ASSERT_LT(start, pictures);
  // For an open end, end_ still gets the last picture's number for the later checks, while the
  // command below leaves out --end.
  end_ = end < 0 ? pictures - 1 : end;
  intra_ = start;
  while (intra_ > 0 && types[static_cast<std::size_t>(intra_)] != 'I') --intra_;
  trace_ = "exact cut from " + std::to_string(start) + " (I picture " + std::to_string(intra_) + ") to " +
           std::to_string(end_) + " of " + std::to_string(pictures);

  target_ = engine_source.parent_path() / "cut.mpg";
  std::vector<std::string> command = {
      CliPath().string(), "cut", engine_source.string(), target_.string(), "--start", std::to_string(start), "--exact"};
  if (end >= 0) command.insert(command.end(), {"--end", std::to_string(end)});
  run_ = RunCommand(command);
  ASSERT_EQ(run_.exit_status, 0) << trace_ << "\n" << run_.out << run_.err;
  // The " (" after the number keeps picture 12 from matching a log that names picture 120.
  EXPECT_NE(run_.out.find("[INFO] Exact cut: from I picture " + std::to_string(intra_) + " ("), std::string::npos)
      << trace_ << "\n"
      << run_.out;
}

void ExactCutTest::ExpectDecodesCleanly() const {
  SCOPED_TRACE(trace_);
  EXPECT_TRUE(fixture::EndsWithEndCode(TempFolder::Read(target_))) << "no end code at the end of the cut";
  // With -v error ffmpeg prints nothing but errors, so any text on its error output counts as a
  // complaint. The null output decodes everything and writes no file.
  const CommandResult decode =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", target_.string(), "-f", "null", "-"});
  EXPECT_EQ(decode.err, "") << "the decoders complain about the cut (video or audio)";
}

void ExactCutTest::ExpectTheSourcesPictures() const {
  SCOPED_TRACE(trace_);
  const std::vector<std::string> decoded = VideoChecksums(target_);
  const int last_shown = LastShownPicture(MaterialPictureTypes(source_), end_);
  const auto wanted = static_cast<std::size_t>(last_shown - intra_ + 1);
  EXPECT_EQ(decoded.size(), wanted) << "the source's pictures " << intra_ << " to " << last_shown;
  // A wrong count above does not stop the test, so the loop is held to the shorter length. It ends
  // at the first mismatch, since one lost picture would shift all that follow.
  for (std::size_t i = 0; i < std::min(wanted, decoded.size()); ++i) {
    ASSERT_EQ(decoded[i], original_[static_cast<std::size_t>(intra_) + i]) << "decoded picture " << i;
  }
}

void ExactCutTest::ExpectDecodingTimesRise() const {
  SCOPED_TRACE(trace_);
  const std::optional<VideoFormat> format = ProbeVideoFormat(source_);
  ASSERT_TRUE(format && format->frame_rate > 0);
  EXPECT_EQ(UnevenDecodingTimes(target_, 1 / format->frame_rate), "");
}

// Muxers send audio ahead of video: the frames for the first picture's time
// may lie before the pack the cut starts with, and those for the last
// picture's time after the pack it ends with.
void ExactCutTest::ExpectAudioSpansThePictures() const {
  SCOPED_TRACE(trace_);
  const std::optional<Span> pictures = SpanOf(ProbeDecodedFrames(target_, "v:0"));
  const std::optional<Span> audio = SpanOf(ProbeDecodedFrames(target_, "a:0"));
  ASSERT_TRUE(pictures) << "no picture decoded";
  ASSERT_TRUE(audio) << "no audio frame decoded";
  ASSERT_GT(audio->longest_frame, 0);
  // The end is counted from the first picture shown, not read from the last decoded frame: intra_
  // 24 and end_ 40 at 25 pictures a second put it 17 / 25 = 0.68 s later.
  const std::optional<VideoFormat> format = ProbeVideoFormat(source_);
  ASSERT_TRUE(format && format->frame_rate > 0);
  // The last picture asked for ends here (an anchor picture a decoder shows after it is not asked for),
  // or the source's own audio ends sooner.
  double pictures_end = pictures->first + (end_ - intra_ + 1) / format->frame_rate;
  // Source and cut times are compared directly, which relies on the cut keeping the source's time
  // stamps.
  const std::optional<Span> source_audio = SpanOf(ProbeDecodedFrames(source_, "a:0"));
  if (source_audio && source_audio->end < pictures_end) pictures_end = source_audio->end;
  // Audio comes in whole frames, so either end may be off by up to one; the 1e-6 absorbs rounding
  // in the time arithmetic.
  const double slack = audio->longest_frame + 1e-6;
  EXPECT_LE(std::abs(audio->first - pictures->first), slack)
      << "first picture at " << pictures->first << " s, first audio frame at " << audio->first << " s";
  EXPECT_LE(std::abs(audio->end - pictures_end), slack)
      << "last picture ends at " << pictures_end << " s, audio at " << audio->end << " s";
}

void ExactCutTest::ExpectConformantWhereTheSourceIs() const {
  EXPECT_EQ(ClockFaultsWhereTheSourcesHaveNone(target_, {source_}), "") << trace_;
}

void ExactCutTest::ExpectTheSourcesSystemHeaders() const {
  SCOPED_TRACE(trace_);
  using fixture::Bytes;
  const std::vector<Bytes> source = fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(source_));
  // Two empty lists would compare equal and prove nothing, so the source must have a header.
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(fixture::DistinctSystemHeaders(ReadWholeFile<Bytes>(target_)), source);
  const std::string source_audio = AudioBufferSize(source_);
  // Likewise, a source and a cut that both lack the audio figure would agree on an empty string.
  EXPECT_NE(source_audio, "");
  EXPECT_EQ(AudioBufferSize(target_), source_audio);
}

}  // namespace splicery::corpus
