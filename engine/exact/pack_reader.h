// The logical stream from a pack on, pack by pack; in raw sectors one
// sector's user data at a time. A pack longer than a read comes in pieces,
// the later ones without a pack header. End codes between packs are passed
// over: the target gets its own at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bytes/byte_source.h"
#include "bytes/damage_log.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/pack_packets.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

struct PackView {
  std::int64_t logical = 0;
  std::span<const std::uint8_t> bytes;  // valid until the next call of Next
  std::optional<PackSpan> layout;       // none for bytes that are no pack
};

// Where a packet's payload lies in the logical stream.
struct PayloadRange {
  std::int64_t begin;
  std::int64_t end;
};

PayloadRange PayloadOf(const PackView& pack, const PacketSpan& packet);

// Where a packet lies, by logical offsets: the pack (or piece of one) the
// reader gave it in, and the packet's own start.
struct PacketPlace {
  std::int64_t view = 0;
  std::int64_t view_end = 0;
  std::int64_t packet = 0;
  std::int64_t packet_end = 0;
  bool view_is_pack = false;   // the view starts with a pack header
  bool view_is_whole = false;  // and holds the whole pack
};

PacketPlace PlaceOf(const PackView& pack, const PacketSpan& packet);

class PackReader {
 public:
  // From `from`, a pack's start, or with `inside_pack` a packet's start
  // within a pack; `read_ahead` for a reader that goes on through much of the source.
  PackReader(const ByteSource& source, const StreamGeometry& geometry, std::int64_t from, DamageLog& damage,
             bool inside_pack = false, bool read_ahead = false)
      : reader_(source, geometry, from, damage, read_ahead), raw_(geometry.raw_sectors), continuing_(inside_pack) {}

  // The next pack, or piece of one; false at the end of the stream.
  bool Next(PackView& view);

 private:
  // In raw sectors: the rest of the sector's user data, a pack or a piece of one.
  bool NextInSector(PackView& view);

  LogicalStreamReader reader_;
  bool raw_;
  std::size_t taken_ = 0;
  bool continuing_ = false;
};

}  // namespace splicery
