// What the frame-exact cut's tests read off a written stream with ffmpeg's
// help: the video buffer a decoder models from the elementary stream, and
// the picture-by-picture PSNR of one stream's decoded pictures against another's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace splicery::corpus {

// The video buffer of the stream's first video stream, picture by picture
// in coded order: every fault found, in words; none when the buffer never
// runs dry or over and each vbv_delay follows from the one before.
// Variable-rate video (vbv_delay 0xFFFF) has no such model: `variable` says so.
struct BufferCheck {
  bool variable = false;
  int pictures = 0;
  std::vector<std::string> faults;
};
BufferCheck CheckVideoBuffer(const std::filesystem::path& file);

// The PSNR of each decoded picture of `file` against the decoded picture
// `first_reference + k` of `reference`, over Y, U and V, in dB; empty when
// either cannot be decoded.
std::vector<double> PicturePsnr(const std::filesystem::path& file, const std::filesystem::path& reference,
                                int first_reference);

// The audio against the pictures, in seconds: its first frame's time less
// the first picture's, its end less the end of `pictures` pictures from the
// first, and its first frame's length; none when either stream does not decode.
struct AudioSpan {
  double start_gap = 0;
  double end_gap = 0;
  double frame = 0;
};
std::optional<AudioSpan> AudioAgainstPictures(const std::filesystem::path& file, int pictures);

}  // namespace splicery::corpus
