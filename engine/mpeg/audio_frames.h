// MPEG-1 audio frames: their headers, and where the frames of a stream fed
// in pieces (packet payloads) start.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace splicery {

struct AudioFrameHeader {
  int layer = 0;  // 1, 2 or 3
  int sample_rate = 0;
  int samples = 0;  // per frame
  int length = 0;   // bytes, header included
  int mode = 0;     // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
};

// The header at `h`, of which `present` bytes may be read; none unless it is
// a valid MPEG-1 audio frame header (no free bit rate).
std::optional<AudioFrameHeader> ParseAudioFrameHeader(const std::uint8_t* h, std::size_t present);

struct AudioFrame {
  std::int64_t position = 0;  // in the stream's bytes as fed
  int length = 0;
  int samples = 0;
  int sample_rate = 0;
};

// Finds frame after frame in bytes fed in order. A start counts only when the
// next frame's header follows it where its length says (or the bytes end
// there); after a bad header the search starts again one byte further.
class AudioFrameWalker {
 public:
  void Append(std::span<const std::uint8_t> bytes);
  // Looks at what is left once no more bytes come.
  void Finish();

  const std::vector<AudioFrame>& Frames() const { return frames_; }
  std::int64_t BytesFed() const { return base_ + static_cast<std::int64_t>(buffer_.size()); }

 private:
  void Walk(bool at_end);
  bool Matches(const AudioFrameHeader& header) const;

  std::vector<std::uint8_t> buffer_;  // stream bytes from base_ on
  std::int64_t base_ = 0;
  std::int64_t next_ = 0;  // where the next frame starts, or where the search goes on
  bool locked_ = false;
  std::vector<AudioFrame> frames_;
};

}  // namespace splicery
