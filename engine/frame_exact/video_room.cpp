/*
 * Adds up the payload bytes that re-encoded video can take from packets a cut turns into padding,
 * and finds the buffer figures for the cut's video. Each walk opens its own PackReader at a
 * logical offset and goes through the parsed packets pack by pack. RoomWhenPadded decides whether
 * a packet is free, SlotRoom turns its size into room, and RoomBeforeVideo and RoomAfterVideo sum
 * that on either side of the kept video. Damage met on a walk goes to a log local to the call and
 * is not passed on.
 */
#include "frame_exact/video_room.h"

#include <cstdint>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/system_header.h"

namespace splicery {

namespace {

// A video packet's fields at their largest: the buffer field and a PTS and a DTS.
PacketFields LargestFields(bool mpeg2) {
  // The contents are zeros because SlotRoom uses the result only for its size.
  PacketFields fields;
  fields.mpeg2 = mpeg2;
  if (!mpeg2) fields.buffer_field.assign(kBufferFieldSize, 0);
  fields.stamps.assign(2 * kTimeStampSize, 0);
  return fields;
}

bool Holds(const PackView& pack, const PacketSpan& packet, std::int64_t at) {
  const PayloadRange payload = PayloadOf(pack, packet);
  return payload.begin <= at && at < payload.end;
}

}  // namespace

std::int64_t SlotRoom(std::size_t size, bool mpeg2) {
  const auto taken = static_cast<std::int64_t>(kPacketHeaderSize + PacketFieldsSize(LargestFields(mpeg2)));
  // A packet smaller than its header and fields counts as 0, so it can't take away from the sums
  // the callers build.
  return std::max<std::int64_t>(static_cast<std::int64_t>(size) - taken, 0);
}

std::int64_t RoomWhenPadded(const CutInputs& cut, const PackView& pack, const PacketSpan& packet,
                            std::int64_t keep_from, std::int64_t keep_to) {
  bool free = packet.stream_code == kPaddingStreamCode;
  if (packet.parsed && packet.stream_code == cut.index.video_stream_code) {
    const PayloadRange payload = PayloadOf(pack, packet);
    // A payload that overlaps the kept range by even one byte stays whole. With a range of 1000 to
    // 2000, a payload from 900 to 1000 is free, since ends are exclusive, but one from 900 to 1001
    // is not.
    free = payload.end <= keep_from || payload.begin >= keep_to;
  } else if (packet.parsed && IsVideoStream(packet.stream_code)) {
    free = true;
  }
  return free ? SlotRoom(packet.size, packet.mpeg2 || (pack.layout && pack.layout->mpeg2)) : 0;
}

RoomBefore RoomBeforeVideo(const CutInputs& cut, std::int64_t from) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  RoomBefore found;
  while (packs.Next(pack) && pack.logical <= cut.video_start) {
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      if (packet.parsed && packet.stream_code == cut.index.video_stream_code && Holds(pack, packet, cut.video_start)) {
        found.video_start_packet = pack.logical + static_cast<std::int64_t>(packet.offset);
        return found;
      }
      // The open upper limit keeps the cut's video from its start on, so of that stream only
      // payloads that end at or before video_start count.
      found.room += RoomWhenPadded(cut, pack, packet, cut.video_start, INT64_MAX);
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
  // The room is checked between packs, never inside one, so the last pack counts whole and the sum
  // may exceed `wanted`. When `wanted` is 0 or less no pack is read and the starting values are
  // returned.
  while (found.room < wanted && packs.Next(pack)) {
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      // Nothing before this packet counts, not even padding. If its payload straddles free_from it
      // marks the place but gives no room itself, as it still holds kept bytes.
      if (!past_video && packet.parsed && packet.stream_code == cut.index.video_stream_code &&
          PayloadOf(pack, packet).end > free_from) {
        found.video_end_packet = pack.logical + static_cast<std::int64_t>(packet.offset);
        past_video = true;
      }
      if (past_video) found.room += RoomWhenPadded(cut, pack, packet, INT64_MIN, free_from);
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
  // The search gives up after 64 packs, which leads to the 0 at the end.
  for (int read = 0; read < 64 && packs.Next(pack); ++read) {
    if (!pack.layout) continue;
    const PackSpan& layout = *pack.layout;
    if (layout.header_size > layout.pack_header_size && layout.header_size <= pack.bytes.size()) {
      const std::optional<SystemBounds> header =
          ParseSystemHeader(pack.bytes.subspan(layout.pack_header_size, layout.header_size - layout.pack_header_size));
      // The stream's own entry wins over the one for all video, hence the order of the two codes.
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
  // Stops after 64 packs like VideoBufferBound, but returns the field's raw bytes and doesn't look
  // at system headers.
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
