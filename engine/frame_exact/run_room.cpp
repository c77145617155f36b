/*
 * Walks the packs around the start of a cut and collects the packets that can take re-encoded
 * bytes, along with the copy's own video there. ReadRunRoom feeds packs to RoomReader::Read, which
 * sends packets to Before until one holds the first kept video byte, and from that packet on to
 * Window. Window gathers video, pictures and stamps through Keep, and the first usable stamp fixes
 * the time scale that tells it where to stop. Take comes last, since decoding times need that
 * scale, and it moves the result out, so a reader serves once.
 */
#include "frame_exact/run_room.h"

#include <algorithm>
#include <limits>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "frame_exact/pack_clock.h"
#include "frame_exact/video_room.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The window is read this far at most.
constexpr int kMaxWindowPacks = 1024;

class RoomReader {
 public:
  RoomReader(const CutInputs& cut, std::uint32_t last_shown, bool copies_video)
      : cut_(cut), last_shown_(last_shown), copies_video_(copies_video) {}

  // False once the window is read.
  bool Read(const PackView& pack);
  RunRoom Take();

 private:
  bool CutVideo(const PacketSpan& packet) const {
    return packet.parsed && packet.stream_code == cut_.index.video_stream_code;
  }
  RunSlot SlotOf(const PackView& pack, const PacketSpan& packet, std::int64_t room) const;
  void Before(const PackView& pack, const PacketSpan& packet);
  // False once the window is read.
  bool Window(const PackView& pack, const PacketSpan& packet);
  void Keep(const PackView& pack, const PacketSpan& packet, RunSlot& slot);
  void KeepPiece(const PackView& pack, const PacketSpan& packet, std::int64_t from, std::int64_t to);
  void Stamp(const PackView& pack, const PacketSpan& packet, std::size_t first_new);
  void TimePictures();

  const CutInputs& cut_;
  std::uint32_t last_shown_;
  bool copies_video_;
  PackClock clock_;
  RunRoom room_;
  bool in_window_ = false;
  int window_packs_ = 0;
};

// The clock must have read this pack already. The payload is taken to fill the packet's end: a
// packet at 10000 of 2000 bytes with room 1981 starts to arrive at the tick of 10019 and is
// complete at that of 12000.
RunSlot RoomReader::SlotOf(const PackView& pack, const PacketSpan& packet, std::int64_t room) const {
  const std::int64_t place = pack.logical + static_cast<std::int64_t>(packet.offset);
  const auto size = static_cast<std::int64_t>(packet.size);
  RunSlot slot;
  slot.pack = clock_.Pack();
  slot.packet = place;
  slot.size = size;
  slot.room = room;
  slot.tick = clock_.Tick(place + size - room);
  slot.end_tick = clock_.Tick(place + size);
  return slot;
}

bool RoomReader::Read(const PackView& pack) {
  clock_.Read(pack);
  // Past the first video kept without finding its packet, or past the window's reach.
  if (!in_window_ && pack.logical > cut_.video_start) return false;
  // The pack in which the window opens is not counted; later ones are, even those without a
  // layout.
  if (in_window_ && ++window_packs_ > kMaxWindowPacks) return false;
  if (!pack.layout) return true;
  for (const PacketSpan& packet : pack.layout->packets) {
    if (!in_window_ && CutVideo(packet)) {
      const PayloadRange payload = PayloadOf(pack, packet);
      // The packet that opens the window goes on to Window below, so it is the window's first
      // slot.
      in_window_ = payload.begin <= cut_.video_start && cut_.video_start < payload.end;
      if (in_window_) room_.video_start_packet = pack.logical + static_cast<std::int64_t>(packet.offset);
    }
    if (!in_window_) {
      Before(pack, packet);
    } else if (!Window(pack, packet)) {
      return false;
    }
  }
  return true;
}

void RoomReader::Before(const PackView& pack, const PacketSpan& packet) {
  const std::int64_t room =
      RoomWhenPadded(cut_, pack, packet, cut_.video_start, std::numeric_limits<std::int64_t>::max());
  if (room > 0) room_.before.push_back(SlotOf(pack, packet, room));
}

bool RoomReader::Window(const PackView& pack, const PacketSpan& packet) {
  const bool mpeg2 = packet.mpeg2 || (pack.layout && pack.layout->mpeg2);
  const std::int64_t room = SlotRoom(packet.size, mpeg2);
  if (!CutVideo(packet)) {
    // The padding test only decides whether the packet is usable; the room recorded is the one
    // SlotRoom gives for its size.
    if (RoomWhenPadded(cut_, pack, packet, 0, 0) > 0) room_.window.push_back(SlotOf(pack, packet, room));
    return true;
  }
  if (copies_video_ && cut_.video_end && PayloadOf(pack, packet).end > *cut_.video_end) return false;
  RunSlot slot = SlotOf(pack, packet, room);
  Keep(pack, packet, slot);
  room_.window.push_back(slot);
  if (!room_.first_shown) return true;
  // With the first picture, 100, shown at 90000 and 3600 ticks a picture, a last picture of 110
  // puts the horizon at 126000.
  const double horizon =
      *room_.first_shown + (static_cast<double>(last_shown_) - cut_.plan.first_picture) * cut_.picture_ticks;
  // Past the horizon, the first packet of the copy's video ends the window.
  return slot.tick <= horizon || (copies_video_ && !slot.Kept());
}

void RoomReader::Keep(const PackView& pack, const PacketSpan& packet, RunSlot& slot) {
  const PayloadRange payload = PayloadOf(pack, packet);
  const std::int64_t from = std::clamp(cut_.video_start, payload.begin, payload.end);
  const std::int64_t to = std::clamp(cut_.video_end.value_or(payload.end), from, payload.end);
  const std::size_t first_new = room_.pictures.size();
  slot.kept_from = static_cast<std::int64_t>(room_.kept.size());
  // Clamping lets one path serve a skip inside, before or after the packet. For 1000 to 3000, a
  // skip of 1500 to 2000 keeps 1000 to 1500 and 2000 to 3000; a skip of 4000 to 5000 leaves the
  // second piece empty.
  if (cut_.video_skip) {
    KeepPiece(pack, packet, from, std::clamp(cut_.video_skip->first, from, to));
    KeepPiece(pack, packet, std::clamp(cut_.video_skip->second, from, to), to);
  } else {
    KeepPiece(pack, packet, from, to);
  }
  slot.kept_to = static_cast<std::int64_t>(room_.kept.size());
  Stamp(pack, packet, first_new);
}

void RoomReader::KeepPiece(const PackView& pack, const PacketSpan& packet, std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  const std::int64_t payload_begin = PayloadOf(pack, packet).begin;
  // Turns a source offset into one in `kept`, and must be taken before the insert grows it: with
  // 500 bytes kept and `from` at 3000, a picture at 3100 lands at 600.
  const auto base = static_cast<std::int64_t>(room_.kept.size()) - from;
  const auto first = pack.bytes.begin() + static_cast<std::ptrdiff_t>(packet.payload_offset) +
                     static_cast<std::ptrdiff_t>(from - payload_begin);
  room_.kept.insert(room_.kept.end(), first, first + static_cast<std::ptrdiff_t>(to - from));
  const auto begin = std::lower_bound(cut_.coded.begin(), cut_.coded.end(), std::make_pair(from, std::uint32_t{0}));
  for (auto picture = begin; picture != cut_.coded.end() && picture->first < to; ++picture) {
    room_.pictures.push_back({base + picture->first, picture->second, std::nullopt, std::nullopt, 0});
  }
}

// A packet's stamps belong to the first picture that starts in it; the
// first stamp tells when the plan's first picture is shown.
void RoomReader::Stamp(const PackView& pack, const PacketSpan& packet, std::size_t first_new) {
  if (!packet.pts) return;
  const PayloadRange payload = PayloadOf(pack, packet);
  const std::optional<std::uint32_t> stamped = FirstPictureIn(cut_.coded, payload.begin, payload.end);
  if (!stamped) return;
  if (!room_.first_shown) {
    room_.first_shown = static_cast<double>(*packet.pts) -
                        (static_cast<double>(*stamped) - cut_.plan.first_picture) * cut_.picture_ticks;
  }
  // The packet's first picture may lie outside the kept pieces. Its stamp still fixes first_shown
  // above, but must not be handed to the kept picture that follows it.
  if (first_new < room_.pictures.size() && room_.pictures[first_new].number == *stamped) {
    room_.pictures[first_new].pts = packet.pts;
    room_.pictures[first_new].dts = packet.dts;
  }
}

void RoomReader::TimePictures() {
  std::optional<double> last;
  for (KeptPicture& picture : room_.pictures) {
    // The plan's first picture is timed by first_shown even when it has stamps of its own. Others
    // go by their stamps, a PTS alone serving as decoding time, or else one period after the
    // picture before.
    if (picture.number == cut_.plan.first_picture && room_.first_shown) {
      picture.decode = *room_.first_shown - cut_.picture_ticks;
    } else if (picture.pts) {
      picture.decode = static_cast<double>(picture.dts.value_or(*picture.pts));
    } else {
      picture.decode = last ? *last + cut_.picture_ticks : 0;
    }
    // Decoding times may not fall in coded order, because RunSchedule::DecodedBy searches them by
    // bisection: a DTS of 7000 after 7200 is raised to 7200.
    if (last) picture.decode = std::max(picture.decode, *last);
    last = picture.decode;
  }
}

RunRoom RoomReader::Take() {
  TimePictures();
  return std::move(room_);
}

}  // namespace

RunRoom ReadRunRoom(const CutInputs& cut, std::int64_t from, std::uint32_t last_shown, bool copies_video) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, from, damage);
  PackView pack;
  RoomReader reader(cut, last_shown, copies_video);
  while (packs.Next(pack) && reader.Read(pack)) {
  }
  return reader.Take();
}

}  // namespace splicery
