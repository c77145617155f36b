/*
 * Shifts the clock reference of each pack whose header can be parsed; other bytes, and everything
 * when ticks_ is 0, pass through untouched.
 */
#include "exact/delayed_packs.h"

#include "mpeg/pack_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

void DelayedPacks::Write(std::span<const std::uint8_t> bytes) {
  const std::optional<PackHeader> header =
      ticks_ > 0 && StartsWith(bytes, kPackStartCode) ? ParsePackHeader(bytes) : std::nullopt;
  if (!header) {
    next_.Write(bytes);
    return;
  }
  // The input is read-only, so the change is made in a reused copy.
  moved_.assign(bytes.begin(), bytes.end());
  SetPackClockReference(moved_, *header, header->scr + ticks_);
  next_.Write(moved_);
}

}  // namespace splicery
