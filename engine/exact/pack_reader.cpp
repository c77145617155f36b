/*
 * Hands out the logical stream as consecutive views that point into the reader's buffer, so the
 * bytes of one view are consumed only when Next is called again. Outside raw sectors, parsing
 * decides where a view ends, and whether the last piece left its pack unfinished decides how the
 * next one is parsed.
 */
#include "exact/pack_reader.h"

#include <algorithm>

#include "disc/cd_sector.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Bytes up to the next pack or end code.
std::size_t UnreadableRun(std::span<const std::uint8_t> bytes) {
  // The search starts at 1 because a pack code at 0 has already failed to parse; finding it again
  // would give a run of zero bytes and no progress.
  const std::optional<std::size_t> found =
      FindStartCode(bytes, 1, [](std::uint8_t code) { return code == kPackCode || code == kEndCode; });
  return found.value_or(bytes.size());
}

}  // namespace

PayloadRange PayloadOf(const PackView& pack, const PacketSpan& packet) {
  const std::int64_t begin = pack.logical + static_cast<std::int64_t>(packet.payload_offset);
  return {begin, begin + static_cast<std::int64_t>(packet.PayloadSize())};
}

PacketPlace PlaceOf(const PackView& pack, const PacketSpan& packet) {
  const bool is_pack = pack.layout && pack.layout->pack_header_size != 0;
  const std::int64_t packet_start = pack.logical + static_cast<std::int64_t>(packet.offset);
  return {pack.logical, pack.logical + static_cast<std::int64_t>(pack.bytes.size()),
          packet_start, packet_start + static_cast<std::int64_t>(packet.size),
          is_pack,      is_pack && !pack.layout->continues};
}

bool PackReader::Next(PackView& view) {
  reader_.Advance(taken_);
  taken_ = 0;
  if (raw_) return NextInSector(view);
  for (;;) {
    const std::size_t have = reader_.Ensure(LogicalStreamReader::kMaxEnsure);
    if (have == 0) return false;
    std::span<const std::uint8_t> bytes(reader_.Data(), have);
    // Fewer bytes than asked for: the stream ends with them.
    const bool stream_ends = have < LogicalStreamReader::kMaxEnsure;
    if (StartsWith(bytes, kEndCodeBytes)) {
      reader_.Advance(kEndCodeBytes.size());
      continue;
    }
    view.layout = ParsePack(bytes, false, stream_ends);
    // Bytes without a pack header count as packets only while a pack is still running; elsewhere
    // they stay without a layout.
    if (!view.layout && continuing_) view.layout = ParseMorePackets(bytes, stream_ends);
    // A layout of size zero would leave taken_ at zero and return the same place forever.
    if (view.layout && view.layout->size == 0) view.layout.reset();
    taken_ = view.layout ? view.layout->size : UnreadableRun(bytes);
    continuing_ = view.layout && view.layout->continues;
    view.logical = reader_.Position();
    view.bytes = bytes.first(taken_);
    return true;
  }
}

bool PackReader::NextInSector(PackView& view) {
  // At a sector's start this is the whole user data size, so it is at least one byte.
  const auto left = static_cast<std::size_t>(kSectorUserDataSize - reader_.Position() % kSectorUserDataSize);
  // One byte past the sector tells whether the stream ends with it.
  const std::size_t have = reader_.Ensure(left + 1);
  if (have == 0) return false;
  const std::span<const std::uint8_t> bytes(reader_.Data(), std::min(have, left));
  view.layout = ParsePack(bytes, true, have <= left);
  taken_ = bytes.size();
  view.logical = reader_.Position();
  view.bytes = bytes;
  return true;
}

}  // namespace splicery
