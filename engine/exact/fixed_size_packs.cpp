/*
 * Bytes pass straight through to the output while their sizes are added up from one pack start
 * code to the next. Close compares nothing until the last pack is counted, so it must follow the
 * final Write.
 */
#include "exact/fixed_size_packs.h"

#include "exact/exact_lead_in.h"
#include "mpeg/pack_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Larger packs are no sectors: a stream of them ends with its end code after its last pack.
constexpr std::int64_t kMaxFixedPackSize = 16 * 1024;

}  // namespace

void FixedSizePacks::Write(std::span<const std::uint8_t> bytes) {
  // A write without a start code at its front counts towards the current pack.
  if (StartsWith(bytes, kPackStartCode)) {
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
  // One odd size clears this for good.
  sized_ = sized_ && *size_ == current_size_;
  current_size_ = 0;
}

void FixedSizePacks::Close() {
  CompletePack();
  const std::optional<PackHeader> header = ParsePackHeader(last_header_);
  if (!sized_ || !size_ || *size_ > kMaxFixedPackSize || !header) return;
  // The end code's bytes are left free: 2048 gives a 2044-byte pack.
  const auto size = static_cast<std::size_t>(*size_) - kEndCodeBytes.size();
  // With less room, SystemHeaderPack would return the bare header, unpadded.
  if (size < header->size + kPacketHeaderSize) return;
  const auto ticks = static_cast<std::uint64_t>(PackTicks(*size_, PackMuxRate(last_header_, *header)));
  SetPackClockReference(last_header_, *header, header->scr + ticks);
  output_.Write(SystemHeaderPack(last_header_, {}, size));
}

}  // namespace splicery
