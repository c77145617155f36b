/*
 * Turns raw payload bytes into unit starts and, for video, finished pictures. Video goes through
 * the start code scanner, which calls StartCode with each code's offset in the whole stream; audio
 * goes through the frame walker, whose new frames are then copied out. Both result lists are
 * cleared on each call, while the header state and the open picture last from one call to the
 * next.
 */
#include "clock/unit_starts.h"

#include "mpeg/frame_time_text.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

const std::vector<UnitStart>& UnitStarts::Append(std::span<const std::uint8_t> payload) {
  found_.clear();
  pictures_.clear();
  if (!video_) {
    audio_.Append(payload);
    TakeNewAudioFrames();
    return found_;
  }
  scanner_.Append(
      VideoPayload{payload.data(), payload.size(), fed_, 0},
      [&](std::span<const std::uint8_t> bytes, const StartCodeOrigin& origin) { StartCode(bytes, origin.logical); });
  fed_ += static_cast<std::int64_t>(payload.size());
  return found_;
}

const std::vector<UnitStart>& UnitStarts::Finish() {
  found_.clear();
  pictures_.clear();
  if (!video_) {
    audio_.Finish();
    TakeNewAudioFrames();
    return found_;
  }
  scanner_.Finish(
      [&](std::span<const std::uint8_t> bytes, const StartCodeOrigin& origin) { StartCode(bytes, origin.logical); });
  EndPicture(fed_);
  return found_;
}

void UnitStarts::StartCode(std::span<const std::uint8_t> bytes, std::int64_t es_offset) {
  if (bytes.size() <= kStartCodePrefix.size()) return;
  const std::uint8_t code = bytes[kStartCodePrefix.size()];
  if (code == kSequenceHeaderCode && bytes.size() > kRateCodeByte) {
    // A code without a known rate leaves the earlier period in force. A rate of 25/1 gives a
    // twenty-fifth of kTicksPerSecond.
    if (const auto rate = PictureRateOfCode(bytes[kRateCodeByte] & 0x0F)) {
      picture_period_ = kTicksPerSecond * rate->denominator / static_cast<long double>(rate->numerator);
    }
    buffer_fields_ = ParseVideoBufferFields(bytes);
  }
  // Stays set for the rest of the stream, so pictures opened from here on carry no buffer fields.
  if (code == kExtensionCode) mpeg2_ = true;
  if (code == kSequenceEndCode) {
    if (in_picture_) found_.push_back({es_offset, picture_period_, true});
    in_picture_ = false;
    EndPicture(es_offset);
    return;
  }
  const bool opens_unit = code == kSequenceHeaderCode || code == kGroupOfPicturesCode || code == kPictureCode;
  if (!opens_unit) return;
  // The open picture must be closed before a picture code replaces it below, or it would never
  // reach `pictures_`.
  EndPicture(es_offset);
  if (code == kPictureCode) {
    open_picture_ = CodedPicture{es_offset, es_offset, PictureVbvDelay(bytes), mpeg2_ ? std::nullopt : buffer_fields_};
  }
  // Headers in a row make one unit: a sequence header at 0, a group at 12 and pictures at 20 and
  // 5000 give starts at 0 and 5000.
  if (in_picture_ || !started_) found_.push_back({es_offset, picture_period_});
  started_ = true;
  in_picture_ = code == kPictureCode;
}

void UnitStarts::EndPicture(std::int64_t es_offset) {
  if (!open_picture_) return;
  open_picture_->end = es_offset;
  pictures_.push_back(*open_picture_);
  open_picture_.reset();
}

void UnitStarts::TakeNewAudioFrames() {
  const std::vector<AudioFrame>& frames = audio_.Frames();
  // `audio_taken_` is kept between calls, so a frame already reported is not reported again.
  for (; audio_taken_ < frames.size(); ++audio_taken_) {
    const AudioFrame& frame = frames[audio_taken_];
    found_.push_back({frame.position, kTicksPerSecond * frame.samples / static_cast<long double>(frame.sample_rate)});
  }
}

}  // namespace splicery
