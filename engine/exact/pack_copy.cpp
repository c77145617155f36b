#include "exact/pack_copy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <vector>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "exact/pack_rewrite.h"
#include "mpeg/stream_syntax.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// The GOP header's byte that holds its closed and broken-link flags.
constexpr std::int64_t kGopFlagsByte = 7;
// Packs up to this size are the stream's sector-sized packs, which a copy
// that ends inside one still writes whole.
constexpr std::size_t kMaxWholeKeptPackSize = 16 * 1024;

// The first picture kept in [from, to), less the bytes a joined stream leaves out.
std::optional<std::uint32_t> FirstKeptPicture(const CutInputs& cut, std::int64_t from, std::int64_t to) {
  if (!cut.video_skip) return FirstPictureIn(cut.coded, from, to);
  const auto before = FirstPictureIn(cut.coded, from, std::min(to, cut.video_skip->first));
  return before ? before : FirstPictureIn(cut.coded, std::max(from, cut.video_skip->second), to);
}

// A time stamp stays with the picture it was written for; a kept range
// whose first picture lost its stamp gets one worked out from the I
// picture's, with a DTS when it is decoded before it is shown.
StampChoice VideoStamps(const CutInputs& cut, const Survey& survey, const PacketSpan& packet,
                        const PayloadRange& payload, std::int64_t from, std::int64_t to) {
  const std::optional<std::uint32_t> stamped = FirstPictureIn(cut.coded, payload.begin, payload.end);
  const std::optional<std::uint32_t> first_kept = FirstKeptPicture(cut, from, to);
  if (!first_kept) return {};
  if (packet.pts && stamped == first_kept) return {StampChoice::Kind::Original};
  if (!survey.video_start_time) return {};
  const double time =
      *survey.video_start_time + (static_cast<double>(*first_kept) - cut.plan.first_picture) * cut.picture_ticks;
  StampChoice fresh{StampChoice::Kind::Fresh, static_cast<std::uint64_t>(std::llround(time))};
  const std::optional<std::size_t> place = CodedPlaceOf(cut.coded, *first_kept);
  const std::optional<std::size_t> intra = CodedPlaceOf(cut.coded, cut.plan.first_picture);
  if (survey.video_start_decode_time && place && intra) {
    const double decoded = *survey.video_start_decode_time +
                           (static_cast<double>(*place) - static_cast<double>(*intra)) * cut.picture_ticks;
    const auto dts = static_cast<std::uint64_t>(std::llround(decoded));
    if (dts < fresh.pts) fresh.dts = dts;
  }
  return fresh;
}

StampChoice AudioStamps(const AudioTrack& track, const PacketSpan& packet, const PayloadRange& audio, std::int64_t from,
                        std::int64_t to) {
  const auto stamped = track.FirstFrameIn(audio.begin, audio.end);
  const auto first_kept = track.FirstFrameIn(from, to);
  if (!first_kept) return {};
  if (packet.pts && stamped && stamped->first == first_kept->first) return {StampChoice::Kind::Original};
  if (!first_kept->second) return {};
  return {StampChoice::Kind::Fresh, static_cast<std::uint64_t>(std::llround(*first_kept->second))};
}

// Keeps [from, to) of the payload at [payload.begin, payload.end), less
// `skip`, its stamps as `stamps()` chooses; tells whether anything changed.
// The stamps are chosen only for a packet that changes: most are kept whole.
template <typename ChooseStamps>
bool Trim(std::vector<std::uint8_t>& work, const PacketSpan& packet, const PayloadRange& payload, std::int64_t from,
          std::int64_t to, ChooseStamps stamps, std::pair<std::int64_t, std::int64_t> skip = {0, 0}) {
  const std::int64_t skip_from = std::clamp(skip.first, from, to);
  const std::int64_t skip_to = std::clamp(skip.second, skip_from, to);
  // A packet the stream ends inside gets a length that tells what it holds.
  if (from == payload.begin && to == payload.end && skip_from == skip_to && !packet.cut_short) return false;
  KeepPayload(work, packet, static_cast<std::size_t>(from - payload.begin),
              static_cast<std::size_t>(to - payload.begin), stamps(),
              {static_cast<std::size_t>(skip_from - payload.begin), static_cast<std::size_t>(skip_to - payload.begin)});
  return true;
}

// Where the copy stands: the video bytes kept so far and each audio
// stream's position, counted as the survey's tracks count it: from the
// survey's start, and from its tail's once there.
struct CopyState {
  std::int64_t video_kept = 0;
  std::map<std::uint8_t, std::int64_t> audio_position;
  bool in_tail = false;
};

bool TrimVideo(const CutInputs& cut, const Survey& survey, const PackView& pack, const PacketSpan& packet,
               std::vector<std::uint8_t>& work, CopyState& state) {
  const PayloadRange payload = PayloadOf(pack, packet);
  const std::int64_t from = std::clamp(cut.video_start, payload.begin, payload.end);
  const std::int64_t to = std::clamp(cut.video_end.value_or(payload.end), from, payload.end);
  bool changed = false;
  if (cut.plan.starts_with_gop_header && cut.plan.needs_broken_link && state.video_kept <= kGopFlagsByte &&
      kGopFlagsByte < state.video_kept + (to - from)) {
    SetBrokenLink(work[packet.payload_offset +
                       static_cast<std::size_t>(from - payload.begin + kGopFlagsByte - state.video_kept)]);
    changed = true;
  }
  state.video_kept += to - from;
  const auto stamps = [&] { return VideoStamps(cut, survey, packet, payload, from, to); };
  return Trim(work, packet, payload, from, to, stamps,
              cut.video_skip.value_or(std::pair<std::int64_t, std::int64_t>{0, 0})) ||
         changed;
}

// In a survey of both ends, the start's tracks say where the kept audio
// starts and the tail's where it ends; what lies between is kept whole.
bool TrimAudio(const Survey& survey, const PacketSpan& packet, std::vector<std::uint8_t>& work, CopyState& state) {
  const std::map<std::uint8_t, AudioTrack>& tracks = state.in_tail ? survey.tail_audio : survey.audio;
  const auto found = tracks.find(packet.stream_code);
  if (found == tracks.end()) return false;
  const AudioTrack& track = found->second;
  std::int64_t& position = state.audio_position[packet.stream_code];
  const PayloadRange audio{position, position + static_cast<std::int64_t>(packet.PayloadSize())};
  position = audio.end;
  const bool trims_start = !state.in_tail;
  const bool trims_end = state.in_tail || !survey.tail_from;
  const std::int64_t from = trims_start ? std::clamp(track.keep_from, audio.begin, audio.end) : audio.begin;
  const std::int64_t to = trims_end ? std::clamp(track.keep_to, from, audio.end) : audio.end;
  return Trim(work, packet, audio, from, to, [&] { return AudioStamps(track, packet, audio, from, to); });
}

// Trims the cut's video and audio packets, pads other video streams' and
// any other packet the stream ends inside; tells whether anything changed.
bool RewritePacket(const CutInputs& cut, const Survey& survey, const PackView& pack, const PacketSpan& packet,
                   std::vector<std::uint8_t>& work, CopyState& state) {
  const bool cut_video = packet.stream_code == cut.index.video_stream_code;
  if (packet.parsed && cut_video) return TrimVideo(cut, survey, pack, packet, work, state);
  if (packet.parsed && IsAudioStream(packet.stream_code)) return TrimAudio(survey, packet, work, state);
  if ((IsVideoStream(packet.stream_code) && !cut_video) || packet.cut_short) {
    PadPacket(work, packet);
    return true;
  }
  return false;
}

// How many bytes of the pack the copy writes when it ends `kept` bytes into
// it: a whole pack keeps the size of the pack the copy started with (a Video
// CD stream's packs all have one size), the bytes left out turned into a
// padding packet, or zero bytes where there is no room for one.
std::size_t WrittenPackSize(const PackView& pack, const Survey& survey, std::size_t kept,
                            std::vector<std::uint8_t>& work) {
  const auto size = static_cast<std::size_t>(survey.first_pack_size);
  const bool whole_pack = pack.layout && pack.layout->pack_header_size != 0 && !pack.layout->continues;
  if (!whole_pack || kept >= size || size > work.size() || size > kMaxWholeKeptPackSize) return kept;
  if (size - kept < static_cast<std::size_t>(kPacketHeaderSize)) {
    std::fill(work.begin() + static_cast<std::ptrdiff_t>(kept), work.begin() + static_cast<std::ptrdiff_t>(size), 0);
  } else {
    PacketSpan padding;
    padding.offset = kept;
    padding.size = size - kept;
    PadPacket(work, padding);
  }
  return size;
}

}  // namespace

bool CopyCutPacks(const CutInputs& cut, const Survey& survey, PackSink& output, EngineHost& host,
                  CopiedPackHook* hook) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, survey.copy_from, damage, survey.copy_inside_pack, true);
  PackView pack;
  CopyState state;
  for (const auto& [code, track] : survey.audio) state.audio_position[code] = track.StreamOffsetAt(survey.copy_from);
  std::vector<std::uint8_t> work;
  while (!output.Failed() && packs.Next(pack) && pack.logical < survey.range_end) {
    if (TakeUserBreak(host)) return false;
    ReportProgress(host, cut, kIndexShare + kSurveyShare, 99 - kIndexShare - kSurveyShare, pack.logical);
    if (survey.tail_from && !state.in_tail && pack.logical >= *survey.tail_from) {
      // The tail's tracks count their bytes from here.
      state.in_tail = true;
      state.audio_position.clear();
    }
    work.assign(pack.bytes.begin(), pack.bytes.end());
    bool changed = false;
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      changed |= RewritePacket(cut, survey, pack, packet, work, state);
    }
    // The copy may end inside a long pack, after a packet.
    std::size_t kept = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(work.size()), survey.range_end - pack.logical));
    if (kept < work.size()) {
      const std::size_t written = WrittenPackSize(pack, survey, kept, work);
      changed = changed || written != kept;
      kept = written;
    }
    if (hook != nullptr) {
      hook->Rewrite(std::span<std::uint8_t>(work).first(kept), pack.layout && pack.layout->pack_header_size != 0,
                    pack.logical);
      changed = true;
    }
    const std::span<const std::uint8_t> bytes = changed ? std::span<const std::uint8_t>(work) : pack.bytes;
    output.Write(bytes.first(kept));
  }
  return true;
}

}  // namespace splicery
