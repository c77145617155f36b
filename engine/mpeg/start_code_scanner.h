// Finding the start-code prefix 00 00 01: in one block of bytes, and in a
// stream that comes in pieces (packet payloads), where a start code may
// begin in one piece and end in the next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mpeg/stream_syntax.h"
#include "mpeg/video_packet_demuxer.h"

namespace splicery {

// The first prefix that begins in [from, stop) and lies whole in `bytes`.
std::optional<std::size_t> FindStartCodePrefix(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t stop);

// Whether `bytes` hold the prefix at `at`, and its code byte.
inline bool IsStartCodeAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at + kStartCodePrefix.size() < bytes.size() && bytes[at] == 0x00 && bytes[at + 1] == 0x00 &&
         bytes[at + 2] == 0x01;
}

// Whether `bytes` begin with the whole of `code`.
inline bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> code) {
  return bytes.size() >= code.size() && std::equal(code.begin(), code.end(), bytes.begin());
}

// Calls `found(at)`, in order, for each prefix that begins in [from, stop) and lies whole in `bytes`.
template <typename Found>
void ForEachStartCodePrefix(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t stop, Found&& found) {
  for (std::optional<std::size_t> at = FindStartCodePrefix(bytes, from, stop); at;
       at = FindStartCodePrefix(bytes, *at + 1, stop)) {
    found(*at);
  }
}

// Calls `found(at, code)`, in order, for each start code whose code byte lies in `bytes`.
template <typename Found>
void ForEachStartCode(std::span<const std::uint8_t> bytes, Found&& found) {
  const std::size_t stop = bytes.size() - std::min(bytes.size(), kStartCodePrefix.size());
  ForEachStartCodePrefix(bytes, 0, stop, [&](std::size_t at) { found(at, bytes[at + kStartCodePrefix.size()]); });
}

// The first start code from `from` on, code byte included, whose code `wanted` takes.
template <typename Wanted>
std::optional<std::size_t> FindStartCode(std::span<const std::uint8_t> bytes, std::size_t from, Wanted&& wanted) {
  const std::size_t stop = bytes.size() >= kStartCodePrefix.size() ? bytes.size() - kStartCodePrefix.size() : 0;
  for (std::optional<std::size_t> at = FindStartCodePrefix(bytes, from, stop); at;
       at = FindStartCodePrefix(bytes, *at + 1, stop)) {
    if (wanted(bytes[*at + kStartCodePrefix.size()])) return at;
  }
  return std::nullopt;
}

// Where a start code found in the payloads came from.
struct StartCodeOrigin {
  std::int64_t logical;       // of the prefix's first byte
  std::int64_t pack_logical;  // of the pack that holds it
};

// Finds each start code of a video stream handed over payload by payload,
// once, with `lookahead` bytes from its first (fewer only where the stream
// ends). The payload is searched where it lies; only its last bytes, where a
// start code may begin whose fields the next payload holds, are kept aside.
class StartCodeScanner {
 public:
  explicit StartCodeScanner(std::size_t lookahead) : lookahead_(lookahead), seam_size_(lookahead - 1) {}

  // `found(bytes, origin)`: `bytes` run from the prefix to as far as they are known, at least `lookahead`.
  template <typename Found>
  void Append(const VideoPayload& payload, Found&& found) {
    if (payload.size < lookahead_) {
      Keep(payload, 0);
      SearchSeam(seam_.size() - std::min(seam_.size(), seam_size_), found);
      return;
    }
    if (!seam_.empty()) {
      const std::size_t carried = seam_.size();
      seam_.insert(seam_.end(), payload.data, payload.data + lookahead_);
      SearchSeam(carried, found);
      seam_.clear();
      seam_origins_.clear();
    }
    const std::span<const std::uint8_t> bytes(payload.data, payload.size);
    ForEachStartCodePrefix(bytes, 0, bytes.size() - seam_size_, [&](std::size_t at) {
      found(bytes.subspan(at), StartCodeOrigin{payload.logical + static_cast<std::int64_t>(at), payload.pack_logical});
    });
    Keep(payload, payload.size - seam_size_);
  }

  // The start codes in what was kept aside, once no more payloads come.
  template <typename Found>
  void Finish(Found&& found) {
    SearchSeam(seam_.size(), found);
  }

 private:
  void Keep(const VideoPayload& payload, std::size_t from);

  // Looks for start codes beginning in the seam's first `count` bytes, then drops those.
  template <typename Found>
  void SearchSeam(std::size_t count, Found& found) {
    const std::span<const std::uint8_t> seam(seam_);
    ForEachStartCodePrefix(seam, 0, count, [&](std::size_t at) { found(seam.subspan(at), seam_origins_[at]); });
    seam_.erase(seam_.begin(), seam_.begin() + static_cast<std::ptrdiff_t>(count));
    seam_origins_.erase(seam_origins_.begin(), seam_origins_.begin() + static_cast<std::ptrdiff_t>(count));
  }

  std::size_t lookahead_;
  std::size_t seam_size_;
  std::vector<std::uint8_t> seam_;
  std::vector<StartCodeOrigin> seam_origins_;
};

}  // namespace splicery
