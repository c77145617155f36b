#include "clock/unit_starts.h"

#include "mpeg/frame_time_text.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

std::vector<UnitStart> UnitStarts::Append(std::span<const std::uint8_t> payload) {
  if (video_) return VideoStarts(payload);
  audio_.Append(payload);
  return NewAudioFrames();
}

std::vector<UnitStart> UnitStarts::Finish() {
  if (video_) return {};
  audio_.Finish();
  return NewAudioFrames();
}

std::vector<UnitStart> UnitStarts::VideoStarts(std::span<const std::uint8_t> payload) {
  std::vector<UnitStart> starts;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const std::uint8_t byte = payload[i];
    if (rate_byte_wait_ > 0 && --rate_byte_wait_ == 0) {
      // The fourth byte after a sequence header's start code ends with its rate code.
      if (const auto rate = PictureRateOfCode(byte & 0x0F)) {
        picture_period_ = kTicksPerSecond * rate->denominator / static_cast<long double>(rate->numerator);
      }
      rate_byte_wait_ = -1;
    }
    const bool start_code = (last_bytes_ & 0xFFFFFF) == 0x000001;
    last_bytes_ = last_bytes_ << 8 | byte;
    if (!start_code) continue;
    // `byte` is a start code's code; the unit starts at its prefix.
    const std::int64_t prefix = fed_ + static_cast<std::int64_t>(i) - 3;
    if (byte == kSequenceHeaderCode) rate_byte_wait_ = 4;
    const bool opens_unit = byte == kSequenceHeaderCode || byte == kGroupOfPicturesCode || byte == kPictureCode;
    if (!opens_unit) continue;
    if (in_picture_ || !started_) starts.push_back({prefix < 0 ? 0 : prefix, picture_period_});
    started_ = true;
    in_picture_ = byte == kPictureCode;
  }
  fed_ += static_cast<std::int64_t>(payload.size());
  return starts;
}

std::vector<UnitStart> UnitStarts::NewAudioFrames() {
  std::vector<UnitStart> starts;
  const std::vector<AudioFrame>& frames = audio_.Frames();
  for (; audio_taken_ < frames.size(); ++audio_taken_) {
    const AudioFrame& frame = frames[audio_taken_];
    starts.push_back({frame.position, kTicksPerSecond * frame.samples / static_cast<long double>(frame.sample_rate)});
  }
  return starts;
}

}  // namespace splicery
