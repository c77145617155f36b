/*
 * Re-anchors the clock at each pack header that parses, for Tick to extrapolate from.
 */
#include "frame_exact/pack_clock.h"

#include <optional>

#include "mpeg/pack_header.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

void PackClock::Read(const PackView& pack) {
  const std::optional<PackHeader> header = ParsePackHeader(pack.bytes);
  // Without a header, the previous pack's clock stays in force.
  if (!header) return;
  const std::int64_t rate = PackMuxRate(pack.bytes, *header);
  scr_ = static_cast<double>(header->scr);
  reference_ = pack.logical + static_cast<std::int64_t>(ClockReferenceEnd(*header));
  // With no positive rate, Tick gives scr_ at every offset instead of dividing by zero.
  ticks_per_byte_ = rate > 0 ? kTicksPerSecond / static_cast<double>(rate) : 0;
  pack_ = pack.logical;
}

}  // namespace splicery
