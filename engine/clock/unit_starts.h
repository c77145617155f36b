// Where the access units of an elementary stream start, found in its bytes
// as they come packet by packet: a picture with the sequence and group
// headers before it, or an audio frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mpeg/audio_frames.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/video_header_fields.h"

namespace splicery {

struct UnitStart {
  std::int64_t es_offset = 0;
  // The ticks from this unit's decoding to the next one's, when the stream
  // says: a picture period, or an audio frame's samples.
  std::optional<long double> period;
  // A sequence end code: the unit before it ends there and none starts; a
  // decoder has the last picture whole without it.
  bool ends_sequence = false;
};

// A picture's coded bytes and what its headers tell the video buffer.
struct CodedPicture {
  std::int64_t start = 0;  // its picture start code
  std::int64_t end = 0;    // where the next picture's headers or the sequence's end begin
  std::optional<std::uint16_t> vbv_delay;
  // The sequence's rate and buffer; none in MPEG-2 video, whose fields go on in an extension.
  std::optional<VideoBufferFields> buffer;
};

class UnitStarts {
 public:
  explicit UnitStarts(bool video) : video_(video) {}

  // The starts found in `payload`, the stream's next bytes; an audio frame
  // is known once the header after it is seen. Valid until the next call.
  const std::vector<UnitStart>& Append(std::span<const std::uint8_t> payload);
  const std::vector<UnitStart>& Finish();
  // The video's pictures whose ends the last call found; valid until the next call.
  const std::vector<CodedPicture>& Pictures() const { return pictures_; }

 private:
  // A start code of the video stream at `es_offset`, its bytes from the
  // prefix on as far as they are known.
  void StartCode(std::span<const std::uint8_t> bytes, std::int64_t es_offset);
  void TakeNewAudioFrames();

  void EndPicture(std::int64_t es_offset);

  // A sequence header's start code and the fields up to its buffer size.
  static constexpr std::size_t kHeaderLookahead = kVideoBufferFieldsSize;
  // The byte that ends with the picture rate's code.
  static constexpr std::size_t kRateCodeByte = 7;

  bool video_;
  std::vector<UnitStart> found_;  // by the last call, its room kept for the next
  std::int64_t fed_ = 0;
  StartCodeScanner scanner_{kHeaderLookahead};
  bool started_ = false;
  bool in_picture_ = false;  // past a picture start code, before the next unit's headers
  std::optional<long double> picture_period_;
  std::optional<VideoBufferFields> buffer_fields_;
  bool mpeg2_ = false;
  std::optional<CodedPicture> open_picture_;
  std::vector<CodedPicture> pictures_;
  AudioFrameWalker audio_;
  std::size_t audio_taken_ = 0;
};

}  // namespace splicery
