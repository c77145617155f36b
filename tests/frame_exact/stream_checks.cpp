/*
 * Measures finished MPEG files for the tests, working from what ffmpeg and the probes report about
 * them. One check reads header fields out of the undecoded video stream and follows the decoder's
 * buffer from picture to picture; another compares decoded samples with a reference; the third
 * sets audio times against picture times. They share no state and can run in any order. Results
 * come back as values, and the calling test decides what is a failure.
 */
#include "stream_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "external_tools.h"
#include "media_probe.h"

namespace splicery::corpus {

namespace {

// Bits first to first + count of the bytes, as a number.
std::uint32_t BitsAt(const std::string& bytes, std::size_t first, int count) {
  // Bit 0 is the top bit of the first byte: bit 45 is in byte 5, shifted down by 2. The caller
  // makes sure the bytes exist, and count may not exceed 32.
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t bit = first + static_cast<std::size_t>(i);
    value = value << 1 | ((static_cast<unsigned char>(bytes[bit / 8]) >> (7 - bit % 8)) & 1U);
  }
  return value;
}

// Copies the stream instead of decoding it, so the vbv_delay values stay as written and pack
// headers don't count towards picture sizes.
std::string VideoElementaryStream(const std::filesystem::path& file) {
  return RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-c", "copy", "-f",
                     "mpeg1video", "-"})
      .out;
}

struct Picture {
  std::size_t offset;
  double delay;
};

}  // namespace

// Predicts each vbv_delay from the one before: add a picture period, subtract the time the
// picture's bits take to arrive. At 1152000 bit/s and 25 pictures a second, 2880 bytes take 1800
// of the 3600 ticks, so the next delay is 1800 higher.
BufferCheck CheckVideoBuffer(const std::filesystem::path& file) {
  BufferCheck check;
  const std::string es = VideoElementaryStream(file);
  // The length is given because the start code begins with zero bytes, which would end a plain C
  // string.
  const std::size_t sequence = es.find(std::string("\x00\x00\x01\xB3", 4));
  if (sequence == std::string::npos || es.size() < sequence + 12) {
    check.faults.push_back("no sequence header");
    return check;
  }
  const std::size_t fields = (sequence + 4) * 8;
  // Width, height, aspect and picture rate fill the first 32 bits; the bit rate follows in units
  // of 400 bit/s, then a marker bit.
  const double rate = BitsAt(es, fields + 32, 18) * 400.0;
  const double buffer = BitsAt(es, fields + 51, 10) * 16384.0;
  const std::optional<VideoFormat> format = ProbeVideoFormat(file);
  if (!format || format->frame_rate <= 0) {
    check.faults.push_back("no picture rate");
    return check;
  }
  const double period = 90000.0 / format->frame_rate;
  std::vector<Picture> pictures;
  // The delay's last bit is bit 60 from the start code, hence the 8 bytes required.
  for (std::size_t at = es.find(std::string("\x00\x00\x01\x00", 4)); at != std::string::npos && at + 8 <= es.size();
       at = es.find(std::string("\x00\x00\x01\x00", 4), at + 4)) {
    pictures.push_back({at, static_cast<double>(BitsAt(es, at * 8 + 45, 16))});
  }
  check.pictures = static_cast<int>(pictures.size());
  // Rounding to whole ticks, each picture.
  constexpr double kSlack = 3.0;
  // The time a full buffer takes to arrive, in 90 kHz ticks: 327680 bits at 1152000 bit/s give
  // 25600.
  const double highest = buffer * 90000.0 / rate;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    const std::string at = "picture " + std::to_string(n) + ": ";
    // This value marks a variable rate and is no delay, so neither this picture nor the step into
    // it is checked.
    if (pictures[n].delay == 0xFFFF) {
      check.variable = true;
      continue;
    }
    if (pictures[n].delay > highest + kSlack) check.faults.push_back(at + "the buffer overflows");
    if (n + 1 == pictures.size()) break;
    const double bits = 8.0 * static_cast<double>(pictures[n + 1].offset - pictures[n].offset);
    if (pictures[n].delay < bits * 90000.0 / rate - kSlack) check.faults.push_back(at + "not whole when decoded");
    const double next = pictures[n].delay + period - bits * 90000.0 / rate;
    if (pictures[n + 1].delay != 0xFFFF && std::abs(pictures[n + 1].delay - next) > kSlack) {
      check.faults.push_back(at + "the next vbv_delay is " + std::to_string(pictures[n + 1].delay) +
                             ", the buffer says " + std::to_string(next));
    }
  }
  return check;
}

// Picture k of the file is set against picture first_reference + k of the reference, which must
// have the same dimensions.
std::vector<double> PicturePsnr(const std::filesystem::path& file, const std::filesystem::path& reference,
                                int first_reference) {
  const std::optional<VideoFormat> format = ProbeVideoFormat(file);
  if (!format) return {};
  const auto raw = [](const std::filesystem::path& path) {
    return RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-map", "0:v:0", "-f", "rawvideo",
                       "-pix_fmt", "yuv420p", "-"})
        .out;
  };
  const std::string decoded = raw(file);
  const std::string original = raw(reference);
  // In yuv420p the two chroma planes add half the luma size: 352x288 gives 152064 bytes.
  const auto size = static_cast<std::size_t>(format->width * format->height * 3 / 2);
  std::vector<double> psnr;
  for (std::size_t k = 0; size > 0 && (k + 1) * size <= decoded.size(); ++k) {
    const std::size_t from = (static_cast<std::size_t>(first_reference) + k) * size;
    // A reference that runs out gives an empty result, not a shorter one.
    if (from + size > original.size()) return {};
    double squares = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const double difference = static_cast<double>(static_cast<unsigned char>(decoded[k * size + i])) -
                                static_cast<unsigned char>(original[from + i]);
      squares += difference * difference;
    }
    const double mean = squares / static_cast<double>(size);
    // Identical pictures would divide by zero, so they get 99.
    psnr.push_back(mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean));
  }
  return psnr;
}

// Positive gaps mean audio that starts or ends later than the pictures. With the first picture at
// 0.5 s, 26 pictures at 25 a second end at 1.54 s.
std::optional<AudioSpan> AudioAgainstPictures(const std::filesystem::path& file, int pictures) {
  const std::vector<DecodedFrame> video = ProbeDecodedFrames(file, "v:0");
  const std::vector<DecodedFrame> audio = ProbeDecodedFrames(file, "a:0");
  const std::optional<VideoFormat> format = ProbeVideoFormat(file);
  if (video.empty() || audio.empty() || !format || format->frame_rate <= 0) return std::nullopt;
  double first = video.front().time;
  for (const DecodedFrame& picture : video) first = std::min(first, picture.time);
  return AudioSpan{audio.front().time - first,
                   audio.back().time + audio.back().length - (first + pictures / format->frame_rate),
                   audio.front().length};
}

}  // namespace splicery::corpus
