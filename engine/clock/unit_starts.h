// Where the access units of an elementary stream start, found in its bytes
// as they come packet by packet: a picture with the sequence and group
// headers before it, or an audio frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mpeg/audio_frames.h"

namespace splicery {

struct UnitStart {
  std::int64_t es_offset = 0;
  // The ticks from this unit's decoding to the next one's, when the stream
  // says: a picture period, or an audio frame's samples.
  std::optional<long double> period;
};

class UnitStarts {
 public:
  explicit UnitStarts(bool video) : video_(video) {}

  // The starts found in `payload`, the stream's next bytes; an audio frame
  // is known once the header after it is seen.
  std::vector<UnitStart> Append(std::span<const std::uint8_t> payload);
  std::vector<UnitStart> Finish();

 private:
  std::vector<UnitStart> VideoStarts(std::span<const std::uint8_t> payload);
  std::vector<UnitStart> NewAudioFrames();

  bool video_;
  std::int64_t fed_ = 0;
  std::uint32_t last_bytes_ = 0xFFFFFFFF;  // the bytes before the payload, for start codes split by packets
  bool started_ = false;
  bool in_picture_ = false;  // past a picture start code, before the next unit's headers
  std::optional<long double> picture_period_;
  int rate_byte_wait_ = -1;  // bytes to go to a sequence header's rate code
  AudioFrameWalker audio_;
  std::size_t audio_taken_ = 0;
};

}  // namespace splicery
