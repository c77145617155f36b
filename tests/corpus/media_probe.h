// What ffprobe and ffmpeg say of an MPEG file: its video stream's format and,
// from a full decode, a checksum and picture type per video frame and the
// length of the decoded audio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace splicery::corpus {

struct VideoFormat {
  int width = 0;
  int height = 0;
  double frame_rate = 0;
};

std::optional<VideoFormat> ProbeVideoFormat(const std::filesystem::path& file);

struct DecodedMedia {
  int exit_status = -1;
  std::string messages;                   // what the decoders reported at level "error"
  std::vector<std::string> video_frames;  // one checksum per decoded picture, in output order
  std::string picture_types;              // one letter per decoded picture: I, P, B
  double audio_seconds = 0;
};

DecodedMedia DecodeMedia(const std::filesystem::path& file);

// One letter per picture of the first video stream (I, P, B) in display
// order, as ffprobe reads them; empty when it fails.
std::string ProbePictureTypes(const std::filesystem::path& file);

// A checksum per picture of the first video stream, every picture once, in
// the order ffmpeg outputs them.
std::vector<std::string> VideoChecksums(const std::filesystem::path& file);

// As ProbePictureTypes and VideoChecksums, for material that does not change:
// a clean listing is kept beside the file and read back by later calls.
std::string MaterialPictureTypes(const std::filesystem::path& file);
std::vector<std::string> MaterialVideoChecksums(const std::filesystem::path& file);

// A frame ffprobe decodes: its time and, for audio, how long it lasts, in seconds.
struct DecodedFrame {
  double time = 0;
  double length = 0;
};

// The frames of one stream ("v:0", "a:0") in the order decoded; empty when it fails.
std::vector<DecodedFrame> ProbeDecodedFrames(const std::filesystem::path& file, const std::string& stream);

// The presentation time of every picture of the first video stream, in
// seconds, in display order, as ffprobe reads them; empty when it fails.
std::vector<double> ProbeVideoFrameTimes(const std::filesystem::path& file);

// Picture n's time since the first picture, of times as ProbeVideoFrameTimes
// gives them, as h:mm:ss.mmm rounded to the millisecond.
std::string TimeSinceFirstText(const std::vector<double>& times, std::size_t n);

// A packet of the first video stream as the demuxer splits it: the position of
// the packet it starts in, whether it holds an I picture, and its decoding
// time in seconds (the demuxer's own for a picture without a stamp).
struct VideoPacket {
  std::int64_t position = 0;
  bool key = false;
  std::optional<double> decoding_time;
};

std::vector<VideoPacket> ProbeVideoPackets(const std::filesystem::path& file);

// Where the decoding times of the first video stream's pictures, in decoding
// order, do not rise by one picture's time each (`picture_seconds`, to half
// a millisecond), in words, the first few; empty when they all do.
std::string UnevenDecodingTimes(const std::filesystem::path& file, double picture_seconds);

// As DecodeMedia, for a corpus source that does not change: a clean decode is
// kept beside the file and read back by later calls.
DecodedMedia DecodeCorpusSource(const std::filesystem::path& file);

}  // namespace splicery::corpus
