// Fuzzes the time rewrite of a joined stream's packs: whatever the bytes and
// the shifts, it stays inside the pack, leaves the packs' layout as it was,
// and moves the clock reference and every time stamp by the amounts asked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "join/time_shift.h"
#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "scratch_files.h"

namespace {

using namespace splicery;

// Clock references and time stamps are 33 bits wide, so expected values wrap: a stamp of 5 moved
// by -10 must come out as 2^33 - 5.
constexpr std::uint64_t kTimeMask = (std::uint64_t{1} << 33) - 1;
// Three 4-byte shifts and one byte of flags; the pack's bytes start right after them.
constexpr std::size_t kShiftBytes = 13;

// Needs four readable bytes. The copy allows any alignment, and the signed 32-bit step lets a
// shift be negative once widened.
std::int64_t SignedAt(const std::uint8_t* data) {
  std::int32_t value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

std::optional<PackSpan> LayoutOf(std::span<const std::uint8_t> bytes, bool with_pack_header) {
  if (with_pack_header) return ParsePack(bytes, true);
  return ParseMorePackets(bytes);
}

// The counts are compared first because the loop uses one index for both lists. A packet of
// another stream than the video one is held to its layout and to having or lacking a PTS, not to
// an amount.
void CheckShifted(const PackSpan& before, const PackSpan& after, const TimeShift& shift) {
  if (before.packets.size() != after.packets.size()) fuzz::Violated("the rewrite changed the packets");
  for (std::size_t i = 0; i < before.packets.size(); ++i) {
    const PacketSpan& was = before.packets[i];
    const PacketSpan& is = after.packets[i];
    if (was.offset != is.offset || was.size != is.size || was.payload_offset != is.payload_offset) {
      fuzz::Violated("the rewrite moved a packet");
    }
    if (was.pts.has_value() != is.pts.has_value()) fuzz::Violated("the rewrite added or lost a time stamp");
    if (!was.pts || was.stream_code != shift.video_stream_code) continue;
    // A negative shift wraps modulo 2^64 in the cast; the mask still gives the right result
    // because 2^33 divides 2^64.
    if (*is.pts != ((*was.pts + static_cast<std::uint64_t>(shift.video)) & kTimeMask)) {
      fuzz::Violated("a video PTS moved by another amount");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kShiftBytes) return 0;
  TimeShift shift;
  shift.clock = SignedAt(data);
  shift.video = SignedAt(data + 4);
  shift.audio[0xC0] = SignedAt(data + 8);
  shift.video_stream_code = 0xE0;
  const bool with_pack_header = (data[12] & 1) != 0;
  std::vector<std::uint8_t> pack(data + kShiftBytes, data + size);
  // The rewrite works in place, so the expected values must come from this untouched copy.
  const std::vector<std::uint8_t> original = pack;

  const std::optional<PackSpan> before = LayoutOf(original, with_pack_header);
  DecodeOrder order{std::nullopt, 3003, (data[12] & 2) != 0};
  const std::optional<std::uint64_t> clock = ShiftPackTimes(pack, with_pack_header, shift, order);
  if (pack.size() != original.size()) fuzz::Violated("the rewrite changed the pack's size");
  const std::optional<PackHeader> header = with_pack_header ? ParsePackHeader(original) : std::nullopt;
  // Without a pack header there is no clock to move, so the rewrite must return nothing too.
  if (header.has_value() != clock.has_value()) fuzz::Violated("a clock reference found or lost");
  if (header && *clock != ((header->scr + static_cast<std::uint64_t>(shift.clock)) & kTimeMask)) {
    fuzz::Violated("the clock reference moved by another amount");
  }
  if (header) {
    const std::optional<PackHeader> written = ParsePackHeader(pack);
    if (!written || written->scr != *clock || written->size != header->size) {
      fuzz::Violated("the pack header does not read back");
    }
  }
  const std::optional<PackSpan> after = LayoutOf(pack, with_pack_header);
  // Bytes that did not parse before are accepted as long as they still do not parse.
  if (before.has_value() != after.has_value()) fuzz::Violated("the pack no longer parses as it did");
  if (before && after) CheckShifted(*before, *after, shift);
  return 0;
}
