#include "join/time_shift.h"

#include <algorithm>

#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr std::uint64_t kTimeWrap = std::uint64_t{1} << 33;

std::uint64_t Moved(std::uint64_t ticks, std::int64_t by) {
  return (ticks + static_cast<std::uint64_t>(by)) & (kTimeWrap - 1);
}

std::int64_t ShiftOf(const TimeShift& shift, std::uint8_t stream_code) {
  if (stream_code == shift.video_stream_code) return shift.video;
  const auto audio = shift.audio.find(stream_code);
  return audio == shift.audio.end() ? shift.video : audio->second;
}

// Writes `ticks` into a stamp, keeping its 4-bit prefix and marker bits.
void SetStamp(std::span<std::uint8_t, kTimeStampSize> stamp, std::uint64_t ticks) {
  const auto bytes = TimeStampBytes(static_cast<std::uint8_t>(stamp[0] >> 4), ticks);
  std::copy(bytes.begin(), bytes.end(), stamp.begin());
}

// The DTS of a video picture, kept in decoding order after the one before.
void OrderDecodingTime(std::span<std::uint8_t, kTimeStampSize> pts, std::span<std::uint8_t, kTimeStampSize> dts,
                       DecodeOrder& order) {
  std::uint64_t decoded = TimeStampOf(dts);
  const std::uint64_t shown = TimeStampOf(pts);
  if (order.last_dts) {
    const std::uint64_t next =
        *order.last_dts + static_cast<std::uint64_t>(std::max<std::int64_t>(order.picture_ticks, 1));
    if (decoded <= *order.last_dts || (order.segment_start && decoded > next)) {
      decoded = std::min(next, shown);
      SetStamp(dts, decoded);
    }
  }
  order.last_dts = decoded;
  order.segment_start = false;
}

void ShiftPacketStamps(std::span<std::uint8_t> bytes, const PacketSpan& packet, const TimeShift& shift,
                       DecodeOrder& order) {
  if (!packet.parsed || packet.stamps_size < kTimeStampSize) return;
  if (packet.stamps_offset + packet.stamps_size > bytes.size()) return;
  const std::int64_t by = ShiftOf(shift, packet.stream_code);
  const auto pts = bytes.subspan(packet.stamps_offset).first<kTimeStampSize>();
  SetStamp(pts, Moved(TimeStampOf(pts), by));
  if (packet.stream_code != shift.video_stream_code) return;
  if (packet.stamps_size < 2 * kTimeStampSize) {
    order.last_dts = TimeStampOf(pts);
    return;
  }
  const auto dts = bytes.subspan(packet.stamps_offset + kTimeStampSize).first<kTimeStampSize>();
  SetStamp(dts, Moved(TimeStampOf(dts), by));
  OrderDecodingTime(pts, dts, order);
}

}  // namespace

std::optional<std::uint64_t> ShiftPackTimes(std::span<std::uint8_t> bytes, bool with_pack_header,
                                            const TimeShift& shift, DecodeOrder& order) {
  std::optional<std::uint64_t> clock;
  std::optional<PackSpan> layout;
  if (with_pack_header) {
    const std::optional<PackHeader> header = ParsePackHeader(bytes);
    if (!header) return std::nullopt;
    clock = Moved(header->scr, shift.clock);
    SetPackClockReference(bytes, *header, *clock);
    layout = ParsePack(bytes, true);
  } else {
    layout = ParseMorePackets(bytes);
  }
  if (!layout) return clock;
  for (const PacketSpan& packet : layout->packets) {
    if (IsVideoStream(packet.stream_code) || IsAudioStream(packet.stream_code)) {
      ShiftPacketStamps(bytes, packet, shift, order);
    }
  }
  return clock;
}

}  // namespace splicery
