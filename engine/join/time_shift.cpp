#include "join/time_shift.h"

#include <algorithm>

#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "mpeg/packet_header.h"
#include "mpeg/start_code_scanner.h"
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

std::uint64_t PictureTicks(const DecodeOrder& order) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(order.picture_ticks, 1));
}

std::uint64_t NextDecodingTime(const DecodeOrder& order) { return *order.last_dts + PictureTicks(order); }

// The DTS of a video picture, kept in decoding order after the one before.
void OrderDecodingTime(std::span<std::uint8_t, kTimeStampSize> pts, std::span<std::uint8_t, kTimeStampSize> dts,
                       DecodeOrder& order) {
  std::uint64_t decoded = TimeStampOf(dts);
  const std::uint64_t shown = TimeStampOf(pts);
  const std::uint64_t picture = PictureTicks(order);
  // The stream's first picture, its leading B pictures left out, is decoded
  // a picture before it is shown, just before the picture after it.
  if (!order.last_dts && order.segment_start && shown >= picture && decoded < shown - picture) {
    decoded = shown - picture;
    SetStamp(dts, decoded);
  }
  if (order.last_dts) {
    const std::uint64_t next = NextDecodingTime(order);
    if (decoded <= *order.last_dts || (order.segment_start && decoded > next)) {
      decoded = std::min(next, shown);
      SetStamp(dts, decoded);
    }
  }
  order.last_dts = decoded;
  order.segment_start = false;
}

// A picture without a stamp of its own, decoded a picture after the one before.
void TakeUnstampedPicture(DecodeOrder& order) {
  if (order.stamp_waiting) {
    order.stamp_waiting = false;
    return;
  }
  if (order.last_dts) order.last_dts = NextDecodingTime(order);
  order.segment_start = false;
}

// Picture start codes whose prefix begins in [from, stop) and whose code byte lies in `bytes`.
std::size_t PictureStartsIn(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t stop) {
  std::size_t count = 0;
  ForEachStartCodePrefix(bytes, from, stop, [&](std::size_t at) {
    if (at + kStartCodePrefix.size() < bytes.size() && bytes[at + kStartCodePrefix.size()] == kPictureCode) ++count;
  });
  return count;
}

// The pictures that begin in the video bytes before a payload and end their
// start code in it, and those that begin in it; keeps its last bytes.
struct PicturesBegun {
  std::size_t before = 0;
  std::size_t within = 0;
};

PicturesBegun CountPictures(std::span<const std::uint8_t> payload, DecodeOrder& order) {
  constexpr std::size_t kPrefix = kStartCodePrefix.size();
  std::array<std::uint8_t, 2 * kPrefix> edge{};
  const std::size_t head = std::min(payload.size(), kPrefix);
  std::copy_n(order.seam.begin(), order.seam_size, edge.begin());
  std::copy_n(payload.begin(), head, edge.begin() + static_cast<std::ptrdiff_t>(order.seam_size));
  const std::span<const std::uint8_t> joined(edge.data(), order.seam_size + head);
  PicturesBegun begun{PictureStartsIn(joined, 0, order.seam_size), PictureStartsIn(payload, 0, payload.size())};
  // What may still begin a start code: the last bytes, of the payload and the seam before it.
  const std::span<const std::uint8_t> tail =
      payload.size() >= kPrefix ? payload.last(kPrefix) : joined.last(std::min(joined.size(), kPrefix));
  order.seam_size = tail.size();
  std::copy(tail.begin(), tail.end(), order.seam.begin());
  return begun;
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

// Moves a video packet's stamps, which are the first picture's that begins
// in it, and counts the pictures without one.
void ShiftVideoPacket(std::span<std::uint8_t> bytes, const PacketSpan& packet, const TimeShift& shift,
                      DecodeOrder& order) {
  if (!packet.parsed) return;
  // A piece that ends inside the packet has its stamps moved; its pictures are not counted.
  const bool whole = packet.payload_offset + packet.PayloadSize() <= bytes.size();
  const PicturesBegun begun =
      whole ? CountPictures(bytes.subspan(packet.payload_offset, packet.PayloadSize()), order) : PicturesBegun{};
  for (std::size_t n = 0; n < begun.before; ++n) TakeUnstampedPicture(order);
  const bool stamped = packet.stamps_size >= kTimeStampSize;
  if (stamped) {
    ShiftPacketStamps(bytes, packet, shift, order);
    order.stamp_waiting = whole && begun.within == 0;
  }
  for (std::size_t n = stamped ? 1 : 0; n < begun.within; ++n) TakeUnstampedPicture(order);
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
    if (packet.stream_code == shift.video_stream_code) {
      ShiftVideoPacket(bytes, packet, shift, order);
    } else if (IsVideoStream(packet.stream_code) || IsAudioStream(packet.stream_code)) {
      ShiftPacketStamps(bytes, packet, shift, order);
    }
  }
  return clock;
}

void MovePackStamps(std::span<std::uint8_t> bytes, std::int64_t ticks) {
  const std::optional<PackSpan> layout = ParsePack(bytes, true);
  if (!layout) return;
  for (const PacketSpan& packet : layout->packets) {
    if (!packet.parsed || packet.stamps_offset + packet.stamps_size > bytes.size()) continue;
    for (std::size_t at = 0; at + kTimeStampSize <= packet.stamps_size; at += kTimeStampSize) {
      const auto stamp = bytes.subspan(packet.stamps_offset + at).first<kTimeStampSize>();
      SetStamp(stamp, Moved(TimeStampOf(stamp), ticks));
    }
  }
}

}  // namespace splicery
