/*
 * Lays two runs of encoded bytes into packs as they pass through Rewrite, and patches the first
 * copied picture on the way. Rewrite parses a pack and sends a packet on by its logical offset: to
 * Lay when a take is planned for it, to Fill when it is padding outside the kept video, to Patch
 * when it carries that video. The placed counters and kept_seen_ carry over from call to call, so
 * packs must come in stream order, and TailLeft gives the final remainder once the last has
 * passed.
 */
#include "frame_exact/run_filler.h"

#include <algorithm>
#include <cmath>

#include "bytes/byte_cursor.h"
#include "exact/exact_cut_error.h"
#include "exact/pack_rewrite.h"
#include "mpeg/pack_packets.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The 4-bit prefixes of a PTS alone, of a PTS followed by a DTS, and of the DTS.
constexpr std::uint8_t kPtsAlonePrefix = 0x2;
constexpr std::uint8_t kPtsBeforeDtsPrefix = 0x3;
constexpr std::uint8_t kDtsPrefix = 0x1;
constexpr std::uint64_t kStampMask = (std::uint64_t{1} << 33) - 1;

// The source's stamps of the first picture laid again that starts in [from, to) of the run, if it had any.
std::vector<std::uint8_t> RelaidStamps(const EncodedRun& run, std::size_t from, std::size_t to) {
  const auto starts = std::find_if(run.relaid.begin(), run.relaid.end(),
                                   [&](const EncodedRun::RelaidPicture& picture) { return picture.offset >= from; });
  // The first picture at or after `from` decides: when it has no PTS the packet goes unstamped,
  // even if a later picture in the range has one.
  if (starts == run.relaid.end() || starts->offset >= to || !starts->pts) return {};
  if (!starts->dts || *starts->dts == *starts->pts) {
    const auto pts = TimeStampBytes(kPtsAlonePrefix, *starts->pts);
    return {pts.begin(), pts.end()};
  }
  const auto pts = TimeStampBytes(kPtsBeforeDtsPrefix, *starts->pts);
  const auto dts = TimeStampBytes(kDtsPrefix, *starts->dts);
  std::vector<std::uint8_t> stamps(pts.begin(), pts.end());
  stamps.insert(stamps.end(), dts.begin(), dts.end());
  return stamps;
}

// The take planned for the packet at `place`, if any.
const SlotTake* TakeAt(const std::vector<SlotTake>& takes, std::int64_t place) {
  // The binary search needs the takes in rising packet order.
  const auto found = std::lower_bound(takes.begin(), takes.end(), place,
                                      [](const SlotTake& take, std::int64_t at) { return take.packet < at; });
  return found != takes.end() && found->packet == place ? &*found : nullptr;
}

}  // namespace

std::optional<std::uint64_t> RunTimes::Shown(std::uint32_t picture) const {
  if (!base_time) return std::nullopt;
  // The number becomes a double before the subtraction, so pictures ahead of the base work too:
  // with base picture 10 at 900000 and 3600 ticks a picture, picture 8 gives 892800.
  const double time = *base_time + (static_cast<double>(picture) - base_picture) * picture_ticks;
  return static_cast<std::uint64_t>(std::llround(time)) & kStampMask;
}

std::vector<std::uint8_t> RunStamps(const EncodedRun& run, std::size_t from, std::size_t to, const RunTimes& times) {
  const auto starts = std::find_if(run.pictures.begin(), run.pictures.end(),
                                   [&](const auto& picture) { return picture.first >= from; });
  if (starts == run.pictures.end()) return RelaidStamps(run, from, to);
  if (starts->first >= to) return {};
  const std::optional<std::uint64_t> shown = times.Shown(starts->second);
  // Pictures are decoded a period apart in coded order, the first a period before it is shown.
  const auto coded = static_cast<std::uint32_t>(starts - run.pictures.begin());
  // The decoding slot comes from the place in coded order, not from the picture's own number. For
  // pictures coded 10, 13, 11, 12 the decoding times are those of 9, 10, 11, 12: picture 13 gets a
  // PTS and a DTS three periods earlier, while 11 gets a PTS alone.
  const std::optional<std::uint64_t> slot = times.Shown(run.pictures.front().second + coded);
  if (!shown || !slot) return {};
  const std::uint64_t decoded = (*slot - static_cast<std::uint64_t>(std::llround(times.picture_ticks))) & kStampMask;
  // A B picture is decoded when it is shown: its stamp is a PTS alone.
  if (std::llabs(static_cast<std::int64_t>(*shown) - static_cast<std::int64_t>(decoded)) <= 1) {
    // One tick apart passes as equal because the two times are rounded separately: at 1501.5 ticks
    // a picture, counted from 0, picture 1 is shown at 1502, but its slot gives 3003 - 1502 =
    // 1501.
    const auto pts = TimeStampBytes(kPtsAlonePrefix, *shown);
    return {pts.begin(), pts.end()};
  }
  const auto pts = TimeStampBytes(kPtsBeforeDtsPrefix, *shown);
  const auto dts = TimeStampBytes(kDtsPrefix, decoded);
  std::vector<std::uint8_t> stamps(pts.begin(), pts.end());
  stamps.insert(stamps.end(), dts.begin(), dts.end());
  return stamps;
}

void RunFiller::Fill(std::span<std::uint8_t> pack, const PacketSpan& packet, Placing placing) {
  const std::size_t left = std::min(placing.run->bytes.size() - placing.placed, placing.most);
  if (left == 0) return;
  PacketFields fields;
  fields.mpeg2 = layout_.mpeg2;
  if (!layout_.mpeg2) fields.buffer_field = layout_.buffer_field;
  const auto room = [&] {
    const std::size_t taken = kPacketHeaderSize + PacketFieldsSize(fields);
    return packet.size > taken ? packet.size - taken : 0;
  };
  // Stamps take room, and whether there are any depends on which picture starts in the payload. So
  // the size is worked out first without them, then again with them.
  std::size_t take = std::min(left, room());
  if (take == 0) return;
  fields.stamps = RunStamps(*placing.run, placing.placed, placing.placed + take, times_);
  take = std::min(left, room());
  if (take == 0) return;
  // The slice may have lost the picture start that asked for the stamps.
  if (RunStamps(*placing.run, placing.placed, placing.placed + take, times_).empty()) fields.stamps.clear();
  // Measured after the stamps are settled, since cleared stamps give their bytes back. A remainder
  // too small for a packet header becomes stuffing, a larger one a padding packet, so the old
  // packet's span stays covered.
  const std::size_t rest = room() - take;
  const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;

  ByteWriter writer(pack.subspan(packet.offset, packet.size));
  writer.Write(kStartCodePrefix);
  writer.WriteByte(layout_.video_stream_code);
  writer.WriteBigEndian16(static_cast<std::uint16_t>(PacketFieldsSize(fields) + stuffing + take));
  WritePacketFields(writer, fields, stuffing);
  writer.Write(std::span<const std::uint8_t>(placing.run->bytes).subspan(placing.placed, take));
  placing.placed += take;
  if (rest >= kPacketHeaderSize) {
    PacketSpan padding;
    padding.offset = packet.offset + writer.Position();
    padding.size = rest;
    PadPacket(pack, padding);
  }
}

void RunFiller::Patch(std::span<std::uint8_t> pack, const PacketSpan& packet) {
  const std::size_t size = packet.PayloadSize();
  // Packets with a planned take do not come here, so the video laid again out of them is counted
  // by the starting value of kept_seen_ instead.
  const std::int64_t first = kept_seen_;
  kept_seen_ += static_cast<std::int64_t>(size);
  const std::int64_t at = patch_.es_offset;
  // The DTS is replaced only where the packet already carries both stamps; the PTS ahead of it
  // stays.
  if (patch_.dts && packet.stamps_size == 2 * kTimeStampSize && at >= first && at < kept_seen_) {
    const auto dts = TimeStampBytes(kDtsPrefix, *patch_.dts);
    std::copy(dts.begin(), dts.end(),
              pack.begin() + static_cast<std::ptrdiff_t>(packet.stamps_offset + kTimeStampSize));
  }
  // The header may straddle packets, so each byte is placed by itself. With `at` 100 and a first
  // packet holding bytes 0 to 103, four bytes go in now and the rest with the next packet.
  for (std::size_t k = 0; k < patch_.header.size(); ++k) {
    const std::int64_t place = at + static_cast<std::int64_t>(k);
    if (place >= first && place < kept_seen_) {
      pack[packet.payload_offset + static_cast<std::size_t>(place - first)] = patch_.header[k];
    }
  }
}

void RunFiller::Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t logical) {
  // Between the runs, once the first copied picture is patched and the planned packets laid, packs go as they are.
  const bool patched = kept_seen_ >= patch_.es_offset + static_cast<std::int64_t>(std::max<std::size_t>(
                                                            patch_.header.size(), kStartCodePrefix.size() + 1));
  // A planned packet may take 0 bytes and must still be turned into padding, so a fully placed run
  // is not enough to stop: the last take must be behind as well.
  const std::vector<SlotTake>& takes = layout_.head_takes;
  const bool laid = takes.empty() || logical >= takes.back().packet + takes.back().size;
  if (head_placed_ == head_.bytes.size() && patched && laid &&
      logical + static_cast<std::int64_t>(bytes.size()) <= layout_.tail_from) {
    return;
  }
  std::optional<PackSpan> layout =
      with_pack_header ? ParsePack(bytes, layout_.raw_sectors) : std::optional(ParseMorePackets(bytes));
  if (!layout) return;
  if (with_pack_header) last_pack_header_.assign(bytes.begin(), bytes.begin() + layout->pack_header_size);
  std::size_t laid_to = 0;  // the pack's bytes a packet laid here took
  for (const PacketSpan& packet : layout->packets) {
    // The layout was parsed before anything was laid, so packets it lists inside the bytes just
    // overwritten no longer exist.
    if (packet.offset < laid_to) continue;
    const std::int64_t place = logical + static_cast<std::int64_t>(packet.offset);
    if (const SlotTake* take = TakeAt(layout_.head_takes, place)) {
      Lay(bytes, packet.offset, *take, {&head_, head_placed_});
      laid_to = packet.offset + static_cast<std::size_t>(take->size);
    } else if (const SlotTake* tail_take = TakeAt(layout_.tail_takes, place)) {
      Lay(bytes, packet.offset, *tail_take, {&tail_, tail_placed_});
      laid_to = packet.offset + static_cast<std::size_t>(tail_take->size);
    } else if (packet.stream_code == kPaddingStreamCode && packet.offset + packet.size <= bytes.size()) {
      if (place < layout_.head_before && layout_.head_takes.empty()) {
        Fill(bytes, packet, {&head_, head_placed_});
      } else if (place >= layout_.tail_from && layout_.tail_takes.empty()) {
        Fill(bytes, packet, {&tail_, tail_placed_});
      }
    } else if (packet.parsed && packet.stream_code == layout_.video_stream_code && place >= layout_.head_before) {
      if (head_placed_ < head_.bytes.size()) {
        throw ExactCutError("Frame-exact cut: no room for the re-encoded pictures before the copied ones");
      }
      Patch(bytes, packet);
    }
  }
}

void RunFiller::Lay(std::span<std::uint8_t> pack, std::size_t offset, const SlotTake& take, Placing placing) {
  PacketSpan span;
  span.offset = offset;
  span.size = static_cast<std::size_t>(take.size);
  if (span.size < kPacketHeaderSize || offset + span.size > pack.size()) {
    throw ExactCutError("Frame-exact cut: a packet for the re-encoded pictures is not where it was found");
  }
  const std::size_t before = placing.placed;
  // This limit holds for one packet. At 0, Fill places nothing and the packet is padded below, so
  // that video already laid again elsewhere does not stay here too.
  placing.most = static_cast<std::size_t>(take.bytes);
  Fill(pack, span, placing);
  if (placing.placed == before) PadPacket(pack, span);
}

std::span<const std::uint8_t> RunFiller::TailLeft() const {
  return std::span<const std::uint8_t>(tail_.bytes).subspan(tail_placed_);
}

std::vector<std::pair<std::size_t, std::uint32_t>> RunFiller::TailLeftPictures() const {
  std::vector<std::pair<std::size_t, std::uint32_t>> left;
  for (const auto& [offset, picture] : tail_.pictures) {
    // Offsets are counted anew from the first byte left: with 5000 bytes placed, a picture at 9000
    // is given as 4000, and one at 4998 is dropped because its start code began in the placed
    // part.
    if (offset >= tail_placed_) left.emplace_back(offset - tail_placed_, picture);
  }
  return left;
}

}  // namespace splicery
