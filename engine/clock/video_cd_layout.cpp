#include "clock/video_cd_layout.h"

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// A Mode 2 Form 2 sector's user data, and 75 of them a second.
constexpr std::int64_t kSectorPackSize = 2324;
constexpr std::int64_t kVideoCdMuxRate = 3528 * 50;
constexpr std::int64_t kVideoCdVideoBound = 46 * 1024;
constexpr std::int64_t kVideoCdAudioBound = 4 * 1024;

}  // namespace

std::vector<ClockFinding> VideoCdLayout::Pack(std::int64_t offset, std::int64_t size, std::int64_t mux_rate) {
  std::vector<ClockFinding> findings;
  if (!video_cd_) video_cd_ = mux_rate == kVideoCdMuxRate && size % kSectorPackSize == 0;
  if (!*video_cd_) return findings;
  // A pack may be followed by empty sectors; only the last one has the end code in it.
  if (last_size_ > 0 && last_size_ % kSectorPackSize != 0) {
    findings.push_back({ClockFault::kVideoCdPackSize, last_offset_, 0, -1, -1, last_size_});
  }
  if (mux_rate != kVideoCdMuxRate) findings.push_back({ClockFault::kVideoCdMuxRate, offset, 0, -1, -1, mux_rate / 50});
  last_offset_ = offset;
  last_size_ = size;
  return findings;
}

std::vector<ClockFinding> VideoCdLayout::Bound(std::int64_t offset, std::uint8_t stream, std::int64_t bytes) const {
  if (!video_cd_ || !*video_cd_) return {};
  const bool video = IsVideoStream(stream) || stream == 0xB9;
  if (bytes <= (video ? kVideoCdVideoBound : kVideoCdAudioBound)) return {};
  return {{ClockFault::kVideoCdBound, offset, stream, -1, -1, bytes}};
}

std::vector<ClockFinding> VideoCdLayout::Finish(std::optional<std::int64_t> end_code) const {
  // A stream for authoring may come without one, which the disc's track then gets.
  if (!video_cd_ || !*video_cd_ || last_size_ == 0 || !end_code) return {};
  const bool closed = *end_code == last_offset_ + last_size_ &&
                      (last_size_ + static_cast<std::int64_t>(kEndCodeBytes.size())) % kSectorPackSize == 0;
  if (closed) return {};
  return {{ClockFault::kVideoCdEnd, last_offset_, 0, -1, -1, last_size_}};
}

}  // namespace splicery
