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

// The 4-bit prefixes of a PTS followed by a DTS, and of the DTS.
constexpr std::uint8_t kPtsBeforeDtsPrefix = 0x3;
constexpr std::uint8_t kDtsPrefix = 0x1;
constexpr std::uint64_t kStampMask = (std::uint64_t{1} << 33) - 1;

}  // namespace

std::optional<std::uint64_t> RunTimes::Shown(std::uint32_t picture) const {
  if (!base_time) return std::nullopt;
  const double time = *base_time + (static_cast<double>(picture) - base_picture) * picture_ticks;
  return static_cast<std::uint64_t>(std::llround(time)) & kStampMask;
}

std::vector<std::uint8_t> RunStamps(const EncodedRun& run, std::size_t from, std::size_t to, const RunTimes& times) {
  const auto starts = std::find_if(run.pictures.begin(), run.pictures.end(),
                                   [&](const auto& picture) { return picture.first >= from; });
  if (starts == run.pictures.end() || starts->first >= to) return {};
  const std::optional<std::uint64_t> shown = times.Shown(starts->second);
  if (!shown) return {};
  const std::uint64_t decoded = (*shown - static_cast<std::uint64_t>(std::llround(times.picture_ticks))) & kStampMask;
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
  std::size_t take = std::min(left, room());
  if (take == 0) return;
  fields.stamps = RunStamps(*placing.run, placing.placed, placing.placed + take, times_);
  take = std::min(left, room());
  if (take == 0) return;
  // The slice may have lost the picture start that asked for the stamps.
  if (RunStamps(*placing.run, placing.placed, placing.placed + take, times_).empty()) fields.stamps.clear();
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
  const std::int64_t first = kept_seen_;
  kept_seen_ += static_cast<std::int64_t>(size);
  const std::int64_t at = patch_.es_offset;
  if (patch_.dts && packet.stamps_size == 2 * kTimeStampSize && at >= first && at < kept_seen_) {
    const auto dts = TimeStampBytes(kDtsPrefix, *patch_.dts);
    std::copy(dts.begin(), dts.end(),
              pack.begin() + static_cast<std::ptrdiff_t>(packet.stamps_offset + kTimeStampSize));
  }
  for (std::size_t k = 0; k < patch_.header.size(); ++k) {
    const std::int64_t place = at + static_cast<std::int64_t>(k);
    if (place >= first && place < kept_seen_) {
      pack[packet.payload_offset + static_cast<std::size_t>(place - first)] = patch_.header[k];
    }
  }
}

void RunFiller::Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t logical) {
  // Between the runs, once the first copied picture is patched, packs go as they are.
  const bool patched = kept_seen_ >= patch_.es_offset + static_cast<std::int64_t>(std::max<std::size_t>(
                                                            patch_.header.size(), kStartCodePrefix.size() + 1));
  if (head_placed_ == head_.bytes.size() && patched &&
      logical + static_cast<std::int64_t>(bytes.size()) <= layout_.tail_from) {
    return;
  }
  std::optional<PackSpan> layout =
      with_pack_header ? ParsePack(bytes, layout_.raw_sectors) : std::optional(ParseMorePackets(bytes));
  if (!layout) return;
  if (with_pack_header) last_pack_header_.assign(bytes.begin(), bytes.begin() + layout->pack_header_size);
  for (const PacketSpan& packet : layout->packets) {
    const std::int64_t place = logical + static_cast<std::int64_t>(packet.offset);
    if (packet.stream_code == kPaddingStreamCode && packet.offset + packet.size <= bytes.size()) {
      if (place < layout_.head_before) {
        Fill(bytes, packet, {&head_, head_placed_, HeadTake(place)});
      } else if (place >= layout_.tail_from) {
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

std::size_t RunFiller::HeadTake(std::int64_t place) const {
  const auto& takes = layout_.head_takes;
  if (takes.empty()) return std::numeric_limits<std::size_t>::max();
  const auto found = std::lower_bound(takes.begin(), takes.end(), place,
                                      [](const auto& take, std::int64_t at) { return take.first < at; });
  return found != takes.end() && found->first == place ? static_cast<std::size_t>(found->second) : 0;
}

std::span<const std::uint8_t> RunFiller::TailLeft() const {
  return std::span<const std::uint8_t>(tail_.bytes).subspan(tail_placed_);
}

std::vector<std::pair<std::size_t, std::uint32_t>> RunFiller::TailLeftPictures() const {
  std::vector<std::pair<std::size_t, std::uint32_t>> left;
  for (const auto& [offset, picture] : tail_.pictures) {
    if (offset >= tail_placed_) left.emplace_back(offset - tail_placed_, picture);
  }
  return left;
}

}  // namespace splicery
