// A frame-exact cut encodes again the pictures between a mark and the
// nearest whole group of pictures: decoded from the source and encoded as one
// closed group that fits the stream. The picture module does it, with
// FFmpeg's libraries; the cut asks through this function type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace splicery {

// What the encoded pictures must match: the stream's sequence header.
struct ReencodeFormat {
  int width = 0;
  int height = 0;
  int rate_numerator = 0;  // the picture rate, as 30000/1001
  int rate_denominator = 1;
  std::int64_t bit_rate = 0;                    // bits per second
  bool constant_rate = true;                    // the source's pictures carry a vbv_delay
  std::int64_t vbv_buffer_bits = 0;             // the sequence header's vbv_buffer_size, in bits
  std::vector<std::uint16_t> intra_matrix;      // 64 values in raster order; empty: the default
  std::vector<std::uint16_t> non_intra_matrix;  // the same
};

struct ReencodeJob {
  // The source's sequence header in force, then its video bytes in coded
  // order from a group's start or an I picture on: every picture needed to
  // decode those wanted.
  std::vector<std::uint8_t> video;
  // The display number of each picture in `video`, in coded order.
  std::vector<std::uint32_t> coded_display;
  std::uint32_t first = 0;  // the display numbers to encode again, first to last
  std::uint32_t last = 0;
  ReencodeFormat format;
  // Bits in the video buffer when the first picture is decoded.
  std::int64_t initial_occupancy_bits = 0;
  // The group's time code counts pictures from this one.
  std::uint32_t time_code_picture = 0;
  // Every picture at this quantiser scale (1 to 31) instead of at the rate.
  std::optional<int> quantiser;
  // Two B pictures between anchors, as the source has them.
  bool b_pictures = false;
};

struct ReencodedGroup {
  std::vector<std::uint8_t> gop_header;  // 8 bytes, closed, its time code that of `time_code_picture`
  // In coded order (an I picture, then P pictures, with B pictures before
  // each where the job asks for them), each from its picture start code to
  // the end of its data, encoder stuffing included.
  std::vector<std::vector<std::uint8_t>> pictures;
  // Each one's place in display order from the group's first, in coded order.
  std::vector<std::uint32_t> shown;
};

// None, with why in `failure`, when a picture cannot be decoded or encoded.
using ReencodeFunction = std::optional<ReencodedGroup> (*)(const ReencodeJob& job, std::string& failure);

}  // namespace splicery
