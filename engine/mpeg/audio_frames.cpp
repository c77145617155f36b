/*
 * Recognises MPEG-1 audio frames by their four header bytes and follows them through bytes that
 * arrive in pieces of any size. Append and Finish both run Walk, which searches byte by byte until
 * two agreeing headers stand one frame length apart, then steps from header to header until one
 * fails. Finish belongs after the last Append, because a final frame has no next header to confirm
 * it.
 */
#include "mpeg/audio_frames.h"

#include <algorithm>
#include <array>

namespace splicery {

namespace {

constexpr int kHeaderSize = 4;

// Kilobits per second by bit rate index 1 to 14, per layer.
constexpr std::array<std::array<int, 15>, 3> kBitRates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
}};
constexpr std::array<int, 3> kSampleRates = {44100, 48000, 32000};

}  // namespace

std::optional<AudioFrameHeader> ParseAudioFrameHeader(const std::uint8_t* h, std::size_t present) {
  if (present < kHeaderSize) return std::nullopt;
  // 12 sync bits, then the MPEG-1 identifier bit.
  if (h[0] != 0xFF || (h[1] & 0xF8) != 0xF8) return std::nullopt;
  const int layer_code = (h[1] >> 1) & 0x03;
  const int bit_rate_index = h[2] >> 4;
  const int sample_rate_index = (h[2] >> 2) & 0x03;
  // Layer code 0 and sample rate index 3 are reserved, and bit rate index 0 means free format.
  // Refusing them here also keeps the table lookups below in range.
  if (layer_code == 0 || bit_rate_index == 0 || bit_rate_index == 15 || sample_rate_index == 3) return std::nullopt;
  AudioFrameHeader header;
  header.layer = 4 - layer_code;
  header.mode = h[3] >> 6;
  header.sample_rate = kSampleRates[static_cast<std::size_t>(sample_rate_index)];
  const int bit_rate =
      kBitRates[static_cast<std::size_t>(header.layer - 1)][static_cast<std::size_t>(bit_rate_index)] * 1000;
  const int padding = (h[2] >> 1) & 0x01;
  if (header.layer == 1) {
    header.samples = 384;
    header.length = (12 * bit_rate / header.sample_rate + padding) * 4;
  } else {
    header.samples = 1152;
    // At 192 kbit/s and 44100 Hz this gives 626 bytes, or 627 with padding.
    header.length = 144 * bit_rate / header.sample_rate + padding;
  }
  return header;
}

void AudioFrameWalker::Append(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  Walk(false);
}

void AudioFrameWalker::Finish() { Walk(true); }

// The last recorded frame still sets the sample rate and frame size after the lock is lost; the
// bit rate may change from frame to frame.
bool AudioFrameWalker::Matches(const AudioFrameHeader& header) const {
  return frames_.empty() ||
         (frames_.back().sample_rate == header.sample_rate && frames_.back().samples == header.samples);
}

void AudioFrameWalker::Walk(bool at_end) {
  const auto end = BytesFed();
  const auto at = [&](std::int64_t position) { return buffer_.data() + (position - base_); };
  const auto header_at = [&](std::int64_t position) {
    return ParseAudioFrameHeader(at(position), static_cast<std::size_t>(end - position));
  };
  while (next_ + kHeaderSize <= end) {
    const std::optional<AudioFrameHeader> header = header_at(next_);
    if (locked_) {
      if (header && Matches(*header)) {
        frames_.push_back({next_, header->length, header->samples, header->sample_rate});
        next_ += header->length;
        continue;
      }
      locked_ = false;
      ++next_;
      continue;
    }
    if (!header || !Matches(*header)) {
      ++next_;
      continue;
    }
    const std::int64_t following = next_ + header->length;
    if (following + kHeaderSize > end) {
      // Only the end of the bytes can confirm a last frame.
      if (at_end && following == end) {
        frames_.push_back({next_, header->length, header->samples, header->sample_rate});
        next_ = following;
        continue;
      }
      // The next header has not fully arrived; next_ stays put, so the next Append tests this
      // candidate again.
      if (!at_end) break;
      ++next_;
      continue;
    }
    const std::optional<AudioFrameHeader> second = header_at(following);
    if (second && second->sample_rate == header->sample_rate && second->samples == header->samples) {
      // Nothing is recorded yet: next_ is unchanged, and the locked branch reads the same header
      // again and adds the frame.
      locked_ = true;
      continue;
    }
    ++next_;
  }
  // Bytes before the next start are not looked at again.
  const std::int64_t keep_from = std::min(next_, end);
  // A locked frame may reach past the bytes fed, which puts next_ beyond end; base_ then stops at
  // end.
  if (keep_from > base_) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + (keep_from - base_));
    base_ = keep_from;
  }
}

}  // namespace splicery
