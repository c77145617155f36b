// What ffprobe and ffmpeg say of an MPEG file: its video stream's format and,
// from a full decode, a checksum and picture type per video frame and the
// length of the decoded audio.
#pragma once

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

// The presentation time of every picture of the first video stream, in
// seconds, in display order, as ffprobe reads them; empty when it fails.
std::vector<double> ProbeVideoFrameTimes(const std::filesystem::path& file);

// As DecodeMedia, for a corpus source that does not change: a clean decode is
// kept beside the file and read back by later calls.
DecodedMedia DecodeCorpusSource(const std::filesystem::path& file);

}  // namespace splicery::corpus
