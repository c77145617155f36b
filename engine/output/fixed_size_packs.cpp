/*
 * Passes packs straight on while measuring them, and on Close may add one padding pack if they all
 * had the same size. A write that begins with a pack start code ends the pack before it, so one
 * pack may arrive in several writes. The added pack reuses the last header that parsed and is
 * short by an end code, so that the two together fill one more pack.
 */
#include "output/fixed_size_packs.h"

#include <algorithm>

#include "mpeg/pack_header.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Larger packs are no sectors: a stream of them ends with its end code after its last pack.
constexpr std::int64_t kMaxFixedPackSize = 16 * 1024;
constexpr std::uint64_t kClockWrap = std::uint64_t{1} << 33;

bool StartsPack(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPackStartCode.size() &&
         std::equal(kPackStartCode.begin(), kPackStartCode.end(), bytes.begin());
}

}  // namespace

void FixedSizePacks::Write(std::span<const std::uint8_t> bytes) {
  if (StartsPack(bytes)) {
    CompletePack();
    if (const std::optional<PackHeader> header = ParsePackHeader(bytes)) {
      last_header_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header->size));
    }
  }
  current_size_ += static_cast<std::int64_t>(bytes.size());
  output_.Write(bytes);
}

void FixedSizePacks::CompletePack() {
  if (current_size_ == 0) return;
  if (!size_) size_ = current_size_;
  // One pack of another size turns this off for good.
  sized_ = sized_ && *size_ == current_size_;
  current_size_ = 0;
}

void FixedSizePacks::Close() {
  CompletePack();
  const std::optional<PackHeader> header = ParsePackHeader(last_header_);
  if (!sized_ || !size_ || *size_ > kMaxFixedPackSize || !header) return;
  // For packs of 2048 bytes with a 14-byte header: 2048 - (4 + 14) - 6 = 2024 bytes of 0xFF.
  const std::int64_t padding =
      *size_ - static_cast<std::int64_t>(kEndCodeBytes.size() + header->size) - kPacketHeaderSize;
  if (padding < 0) return;
  std::vector<std::uint8_t> pack(last_header_);
  const auto ticks = static_cast<std::uint64_t>(PackTicks(*size_, PackMuxRate(pack, *header)));
  // The clock has 33 bits, so the sum wraps to 0.
  SetPackClockReference(pack, *header, (header->scr + ticks) % kClockWrap);
  pack.insert(pack.end(), {0x00, 0x00, 0x01, kPaddingStreamCode, static_cast<std::uint8_t>(padding >> 8),
                           static_cast<std::uint8_t>(padding)});
  pack.resize(pack.size() + static_cast<std::size_t>(padding), 0xFF);
  output_.Write(pack);
}

}  // namespace splicery
