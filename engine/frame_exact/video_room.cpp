#include "frame_exact/video_room.h"

#include <cstdint>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/system_header.h"

namespace splicery {

namespace {

// A video packet's fields at their largest: the buffer field and a PTS and a DTS.
PacketFields LargestFields(bool mpeg2) {
  PacketFields fields;
  fields.mpeg2 = mpeg2;
  if (!mpeg2) fields.buffer_field.assign(kBufferFieldSize, 0);
  fields.stamps.assign(2 * kTimeStampSize, 0);
  return fields;
}

// The room a packet gives when the copy pads it: padding already, another
// video stream, or the cut's video outside [keep_from, keep_to).
std::int64_t PacketRoom(const CutInputs& cut, const PackView& pack, const PacketSpan& packet, std::int64_t keep_from,
                        std::int64_t keep_to) {
  bool free = packet.stream_code == kPaddingStreamCode;
  if (packet.parsed && packet.stream_code == cut.index.video_stream_code) {
    const PayloadRange payload = PayloadOf(pack, packet);
    free = payload.end <= keep_from || payload.begin >= keep_to;
  } else if (packet.parsed && IsVideoStream(packet.stream_code)) {
    free = true;
  }
  return free ? SlotRoom(packet.size, packet.mpeg2 || (pack.layout && pack.layout->mpeg2)) : 0;
}

bool Holds(const PackView& pack, const PacketSpan& packet, std::int64_t at) {
  const PayloadRange payload = PayloadOf(pack, packet);
  return payload.begin <= at && at < payload.end;
}

// When a byte of the stream arrives, by the last pack header's clock reference and mux rate.
class PackClock {
 public:
  void Read(const PackView& pack) {
    const std::optional<PackHeader> header = ParsePackHeader(pack.bytes);
    if (!header) return;
    const std::int64_t rate = PackMuxRate(pack.bytes, *header);
    scr_ = static_cast<double>(header->scr);
    // The clock reference is the time its own last byte arrives.
    reference_ = pack.logical + (header->mpeg2 ? 9 : 8);
    ticks_per_byte_ = rate > 0 ? kTicksPerSecond / static_cast<double>(rate) : 0;
    pack_ = pack.logical;
  }
  std::int64_t Pack() const { return pack_; }
  double Tick(std::int64_t logical) const { return scr_ + static_cast<double>(logical - reference_) * ticks_per_byte_; }

 private:
  double scr_ = 0;
  std::int64_t reference_ = 0;
  double ticks_per_byte_ = 0;
  std::int64_t pack_ = 0;  // the last pack with a header
};

// From the packet at `packet` of `pack` on: the first stamp of the cut's
// video, and its video's arrivals until then.
void ReadKeptVideo(const CutInputs& cut, PackReader& packs, PackView& pack, std::size_t packet, PackClock& clock,
                   RoomBefore& found) {
  constexpr int kPacksLooked = 256;
  std::int64_t bytes = 0;
  for (int read = 0; read < kPacksLooked; ++read, packet = 0) {
    const std::vector<PacketSpan> none;
    const std::vector<PacketSpan>& packets = pack.layout ? pack.layout->packets : none;
    for (; packet < packets.size(); ++packet) {
      const PacketSpan& video = packets[packet];
      if (!video.parsed || video.stream_code != cut.index.video_stream_code) continue;
      const std::int64_t place = pack.logical + static_cast<std::int64_t>(video.offset);
      const double tick = clock.Tick(place);
      if (found.kept_pts && tick > static_cast<double>(*found.kept_pts)) return;
      if (!found.kept_pts) found.kept_pts = video.pts;
      bytes += static_cast<std::int64_t>(video.PayloadSize());
      found.kept.push_back({tick, bytes});
    }
    if (!packs.Next(pack)) return;
    clock.Read(pack);
  }
}

}  // namespace

std::int64_t SlotRoom(std::size_t size, bool mpeg2) {
  const auto taken = static_cast<std::int64_t>(kPacketHeaderSize + PacketFieldsSize(LargestFields(mpeg2)));
  return std::max<std::int64_t>(static_cast<std::int64_t>(size) - taken, 0);
}

RoomBefore RoomBeforeVideo(const CutInputs& cut, std::int64_t from) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  PackClock clock;
  RoomBefore found;
  while (packs.Next(pack) && pack.logical <= cut.video_start) {
    clock.Read(pack);
    const std::vector<PacketSpan> none;
    const std::vector<PacketSpan>& packets = pack.layout ? pack.layout->packets : none;
    for (std::size_t k = 0; k < packets.size(); ++k) {
      const PacketSpan& packet = packets[k];
      const std::int64_t place = pack.logical + static_cast<std::int64_t>(packet.offset);
      if (packet.parsed && packet.stream_code == cut.index.video_stream_code && Holds(pack, packet, cut.video_start)) {
        found.video_start_packet = place;
        ReadKeptVideo(cut, packs, pack, k, clock, found);
        return found;
      }
      const std::int64_t room = PacketRoom(cut, pack, packet, cut.video_start, INT64_MAX);
      if (room == 0) continue;
      found.room += room;
      const std::int64_t payload = place + static_cast<std::int64_t>(packet.size) - room;
      found.slots.push_back(
          {clock.Pack(), place, room, clock.Tick(payload), clock.Tick(place + static_cast<std::int64_t>(packet.size))});
    }
  }
  found.video_start_packet = cut.video_start;
  return found;
}

RoomAfter RoomAfterVideo(const CutInputs& cut, std::int64_t from, std::int64_t free_from, std::int64_t wanted) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  RoomAfter found{0, from, free_from};
  bool past_video = false;
  while (found.room < wanted && packs.Next(pack)) {
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      if (!past_video && packet.parsed && packet.stream_code == cut.index.video_stream_code &&
          PayloadOf(pack, packet).end > free_from) {
        found.video_end_packet = pack.logical + static_cast<std::int64_t>(packet.offset);
        past_video = true;
      }
      if (past_video) found.room += PacketRoom(cut, pack, packet, INT64_MIN, free_from);
    }
    found.end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
  }
  return found;
}

std::int64_t VideoBufferBound(const CutInputs& cut, std::int64_t from) {
  // Any video stream's bound, when the system header gives none of the cut's own.
  constexpr std::uint8_t kAllVideo = 0xB9;
  const std::uint8_t code = cut.index.video_stream_code;
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  for (int read = 0; read < 64 && packs.Next(pack); ++read) {
    if (!pack.layout) continue;
    const PackSpan& layout = *pack.layout;
    if (layout.header_size > layout.pack_header_size && layout.header_size <= pack.bytes.size()) {
      const std::optional<SystemBounds> header =
          ParseSystemHeader(pack.bytes.subspan(layout.pack_header_size, layout.header_size - layout.pack_header_size));
      for (const std::uint8_t stream : {code, kAllVideo}) {
        if (header && header->buffers.count(stream) != 0) return header->buffers.at(stream).first;
      }
    }
    for (const PacketSpan& packet : layout.packets) {
      if (packet.parsed && packet.stream_code == code && packet.buffer_field_offset != 0 &&
          packet.buffer_field_offset + 1 < pack.bytes.size()) {
        return BufferSizeBytes(pack.bytes[packet.buffer_field_offset], pack.bytes[packet.buffer_field_offset + 1]);
      }
    }
  }
  return 0;
}

std::vector<std::uint8_t> VideoBufferField(const CutInputs& cut, std::int64_t from) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  for (int read = 0; read < 64 && packs.Next(pack); ++read) {
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      if (packet.parsed && packet.stream_code == cut.index.video_stream_code && packet.buffer_field_offset != 0) {
        const auto field = pack.bytes.subspan(packet.buffer_field_offset, kBufferFieldSize);
        return {field.begin(), field.end()};
      }
    }
  }
  return {};
}

}  // namespace splicery
