#include "exact/pack_survey.h"

#include <algorithm>
#include <utility>

#include "bytes/damage_log.h"
#include "exact/exact_cut_error.h"
#include "exact/pack_reader.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// How far past the pack that ends the cut's video the survey looks for the
// audio that plays with the last pictures, when no clock reference says
// that all of it has come.
constexpr std::int64_t kAudioSearchBytes = 4 * 1024 * 1024;
// A copy starts with its first packet's pack and ends with its last one's,
// unless the packet lies further from the pack's edge than this.
constexpr std::int64_t kPackEdgeSlack = 64 * 1024;

// What the survey saw on its way.
struct Walk {
  std::optional<PacketPlace> video_start;  // the packet holding the first video byte kept
  // Where the copy of the video ends: after the pack (or packet) that holds the first video byte after the cut.
  std::optional<std::int64_t> end_pack_end;
  // Where a copy whose last packet is the video's last one read would end.
  std::optional<std::int64_t> last_video_end;
  // The first picture from the cut's start on whose packet carries a time
  // stamp, and its PTS and DTS (its PTS when it has none of its own).
  struct StampedPicture {
    std::uint32_t number = 0;
    std::uint64_t pts = 0;
    std::uint64_t dts = 0;
  };
  std::optional<StampedPicture> stamped_picture;
  // The pack headers up to the video's start, by logical offset, with the
  // size of the pack (0 when it came in pieces).
  struct SeenPack {
    std::int64_t logical = 0;
    std::vector<std::uint8_t> header;
    std::int64_t size = 0;
  };
  std::vector<SeenPack> pack_headers;
};

std::optional<double> VideoStartTime(const CutInputs& cut, const Walk& walk) {
  if (!walk.stamped_picture || cut.picture_ticks <= 0) return std::nullopt;
  return static_cast<double>(walk.stamped_picture->pts) +
         (static_cast<double>(cut.plan.first_picture) - walk.stamped_picture->number) * cut.picture_ticks;
}

std::optional<double> VideoStartDecodeTime(const CutInputs& cut, const Walk& walk) {
  if (!walk.stamped_picture || cut.picture_ticks <= 0) return std::nullopt;
  const std::optional<std::size_t> stamped = CodedPlaceOf(cut.coded, walk.stamped_picture->number);
  const std::optional<std::size_t> intra = CodedPlaceOf(cut.coded, cut.plan.first_picture);
  if (!stamped || !intra) return std::nullopt;
  return static_cast<double>(walk.stamped_picture->dts) +
         (static_cast<double>(*intra) - static_cast<double>(*stamped)) * cut.picture_ticks;
}

// A video packet's DTS, or its PTS when it has none.
std::uint64_t DecodingTimeOf(const PackView& pack, const PacketSpan& packet) {
  const std::size_t dts_offset = packet.stamps_offset + kTimeStampSize;
  if (packet.stamps_size < 2 * kTimeStampSize || dts_offset + kTimeStampSize > pack.bytes.size()) return *packet.pts;
  return TimeStampOf(pack.bytes.subspan(dts_offset).first<kTimeStampSize>());
}

// After the last picture shown: for a cut alone the last one asked for.
std::optional<double> VideoEndTime(const CutInputs& cut, std::optional<double> start_time) {
  if (!start_time) return std::nullopt;
  const std::uint32_t last = cut.audio_pictures ? cut.audio_pictures->second
                             : cut.alignment    ? cut.alignment->last_shown_picture
                                                : cut.plan.last_picture;
  return *start_time + (last - cut.plan.first_picture + 1.0) * cut.picture_ticks;
}

// Where the audio starts: with the I picture, or with the first picture a
// frame-exact cut shows.
std::optional<double> AudioStartTime(const CutInputs& cut, std::optional<double> start_time) {
  if (!start_time || !cut.audio_pictures) return start_time;
  return *start_time + (static_cast<double>(cut.audio_pictures->first) - cut.plan.first_picture) * cut.picture_ticks;
}

// A joined stream's audio goes on where it ended, moved as the cut's video
// is moved, with no frame that would start before then, and ends nearest the
// video's end. `start` and `end` say which ends the track holds.
void ChooseAlignedFrames(const CutInputs& cut, std::uint8_t code, double video_start, double video_end, bool start,
                         bool end, AudioTrack& track) {
  const AudioAlignment& alignment = *cut.alignment;
  const double moved_by = alignment.video_start.value_or(video_start) - video_start;
  const auto ended = alignment.audio_ends.find(code);
  const double wanted_start =
      ended == alignment.audio_ends.end() ? *AudioStartTime(cut, video_start) : ended->second - moved_by;
  track.ChooseFramesNearest(start ? std::optional(wanted_start) : std::nullopt,
                            end ? std::optional(video_end) : std::nullopt, ended != alignment.audio_ends.end());
}

// Where a copy whose last packet is this one ends.
std::int64_t CopyEndAfter(const PacketPlace& place) {
  return place.view_is_whole && place.view_end - place.packet_end <= kPackEdgeSlack ? place.view_end : place.packet_end;
}

void TakePackHeader(const PackView& pack, Survey& survey, Walk& walk) {
  if (!pack.layout || pack.layout->pack_header_size == 0 || walk.video_start) return;
  if (walk.pack_headers.empty()) survey.mpeg2_packs = pack.layout->mpeg2;
  const auto header = pack.bytes.first(pack.layout->pack_header_size);
  const bool whole = !pack.layout->continues && pack.layout->size == pack.bytes.size();
  walk.pack_headers.push_back({pack.logical, std::vector<std::uint8_t>(header.begin(), header.end()),
                               whole ? static_cast<std::int64_t>(pack.bytes.size()) : 0});
}

void TakeVideoPacket(const CutInputs& cut, const PackView& pack, const PacketSpan& packet, Walk& walk) {
  const PayloadRange payload = PayloadOf(pack, packet);
  walk.last_video_end = CopyEndAfter(PlaceOf(pack, packet));
  if (payload.begin <= cut.video_start && cut.video_start < payload.end && !walk.video_start) {
    walk.video_start = PlaceOf(pack, packet);
  }
  if (cut.video_end && payload.begin <= *cut.video_end && *cut.video_end < payload.end && !walk.end_pack_end) {
    walk.end_pack_end = CopyEndAfter(PlaceOf(pack, packet));
  }
  if (payload.end <= cut.video_start || !packet.pts || walk.stamped_picture) return;
  const std::optional<std::uint32_t> picture = FirstPictureIn(cut.coded, payload.begin, payload.end);
  if (picture) walk.stamped_picture = Walk::StampedPicture{*picture, *packet.pts, DecodingTimeOf(pack, packet)};
}

void TakeAudioPacket(const PackView& pack, const PacketSpan& packet, AudioTrack& track) {
  const std::int64_t at = track.walker.BytesFed();
  track.walker.Append(pack.bytes.subspan(packet.payload_offset, packet.PayloadSize()));
  if (packet.pts) track.stamped.push_back({at, track.walker.BytesFed(), *packet.pts});
  track.packets.push_back({at, track.walker.BytesFed(), PlaceOf(pack, packet)});
}

// Takes in one pack: its header, where the video's ends lie, the video's
// first stamp, the audio bytes (into `audio`: the survey's own tracks, or
// those of its tail).
void SurveyPack(const CutInputs& cut, const PackView& pack, Survey& survey, std::map<std::uint8_t, AudioTrack>& audio,
                Walk& walk) {
  TakePackHeader(pack, survey, walk);
  survey.range_end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
  if (!pack.layout) return;
  for (const PacketSpan& packet : pack.layout->packets) {
    if (!packet.parsed) continue;
    if (packet.stream_code == cut.index.video_stream_code) {
      TakeVideoPacket(cut, pack, packet, walk);
    } else if (IsVideoStream(packet.stream_code)) {
      survey.other_video.insert(packet.stream_code);
    } else if (IsAudioStream(packet.stream_code)) {
      TakeAudioPacket(pack, packet, audio[packet.stream_code]);
    }
  }
}

// Past the cut's video: whether every audio frame that plays with it has come.
bool AudioComplete(const CutInputs& cut, const Walk& walk, const Survey& survey,
                   const std::map<std::uint8_t, AudioTrack>& audio, const PackView& pack) {
  const std::optional<double> end_time = VideoEndTime(cut, VideoStartTime(cut, walk));
  if (!end_time) return true;
  // Bytes arrive before they are played, in a sound stream: a clock a second
  // later means all has arrived, even from a muxer that sends audio late.
  if (pack.layout && pack.layout->scr && static_cast<double>(*pack.layout->scr) > *end_time + kTicksPerSecond) {
    return true;
  }
  if (survey.range_end - *walk.end_pack_end > kAudioSearchBytes) return true;
  // Audio may first show up here, after the video it plays with.
  if (audio.empty()) return false;
  return std::all_of(audio.begin(), audio.end(), [&](const auto& entry) {
    const AudioTrack& track = entry.second;
    return !track.stamped.empty() && static_cast<double>(track.stamped.back().pts) >= *end_time;
  });
}

// Chooses the frames of the tracks that hold the cut's start, its end, or both.
void ChooseFrames(const CutInputs& cut, const Survey& survey, std::optional<double> video_end_time, bool start,
                  bool end, std::map<std::uint8_t, AudioTrack>& audio) {
  for (auto& [code, track] : audio) {
    track.walker.Finish();
    track.TimeFrames();
    if (cut.alignment && survey.video_start_time && video_end_time) {
      ChooseAlignedFrames(cut, code, *survey.video_start_time, *video_end_time, start, end, track);
    } else {
      track.ChooseFrames(start ? AudioStartTime(cut, survey.video_start_time) : std::nullopt,
                         end ? video_end_time : std::nullopt);
    }
  }
}

// Times the video by its first stamp, keeps the audio frames that go with
// it, and ends the copy with the last pack that holds any of them.
void ChooseAudio(const CutInputs& cut, const Walk& walk, Survey& survey) {
  survey.video_start_time = VideoStartTime(cut, walk);
  survey.video_start_decode_time = VideoStartDecodeTime(cut, walk);
  const std::optional<double> video_end_time = VideoEndTime(cut, survey.video_start_time);
  // A joined stream's cut that keeps the video to its end ends with its
  // last video or audio packet, not with what the source has after them.
  const bool ends_with_packets = walk.end_pack_end || (cut.alignment && walk.last_video_end);
  if (ends_with_packets) survey.range_end = walk.end_pack_end.value_or(*walk.last_video_end);
  const bool split = survey.tail_from.has_value();
  ChooseFrames(cut, survey, video_end_time, true, !split, survey.audio);
  ChooseFrames(cut, survey, video_end_time, false, true, survey.tail_audio);
  for (const auto& [code, track] : split ? survey.tail_audio : survey.audio) {
    const std::optional<PacketPlace> last_kept = track.LastKeptPlace();
    if (ends_with_packets && last_kept) survey.range_end = std::max(survey.range_end, CopyEndAfter(*last_kept));
  }
  survey.range_end = std::max(survey.range_end, cut.copy_to_at_least);
}

// Starts the copy with the pack of the first packet kept, video or audio,
// or at that packet itself when its pack runs long before it.
void ChooseCopyStart(const CutInputs& cut, const Walk& walk, Survey& survey) {
  PacketPlace first = *walk.video_start;
  for (const auto& [code, track] : survey.audio) {
    const std::optional<PacketPlace> kept = track.FirstKeptPlace();
    if (kept && kept->packet < first.packet) first = *kept;
  }
  survey.copy_inside_pack = !first.view_is_pack || first.packet - first.view > kPackEdgeSlack;
  survey.copy_from = survey.copy_inside_pack ? first.packet : first.view;
  survey.first_pack_size = !survey.copy_inside_pack && first.view_is_whole ? first.view_end - first.view : 0;
  const auto after = std::upper_bound(walk.pack_headers.begin(), walk.pack_headers.end(), survey.copy_from,
                                      [](std::int64_t at, const Walk::SeenPack& seen) { return at < seen.logical; });
  if (after == walk.pack_headers.begin()) throw ExactCutError("Exact cut: no pack header where the cut starts");
  survey.first_pack_header = std::prev(after)->header;
  if (!cut.copy_from_at_most || *cut.copy_from_at_most >= survey.copy_from) return;
  // Further back, from a pack's start.
  const auto at = std::find_if(walk.pack_headers.begin(), walk.pack_headers.end(),
                               [&](const Walk::SeenPack& seen) { return seen.logical == *cut.copy_from_at_most; });
  if (at == walk.pack_headers.end()) throw ExactCutError("Exact cut: no pack header where the cut starts");
  survey.copy_from = at->logical;
  survey.copy_inside_pack = false;
  survey.first_pack_size = at->size;
  survey.first_pack_header = at->header;
}

}  // namespace

std::optional<std::pair<double, double>> KeptAudioTimes(const Survey& survey, std::uint8_t code) {
  const auto head = survey.audio.find(code);
  const auto& ends = survey.tail_from ? survey.tail_audio : survey.audio;
  const auto tail = ends.find(code);
  if (head == survey.audio.end() || tail == ends.end()) return std::nullopt;
  const std::optional<double> start = head->second.KeptStart();
  const std::optional<double> end = tail->second.KeptEnd();
  if (!start || !end) return std::nullopt;
  return std::make_pair(*start, *end);
}

std::optional<Survey> SurveyPacks(const CutInputs& cut, EngineHost& host) {
  DamageLog damage;
  Survey survey;
  Walk walk;
  PackView pack;
  // A long cut's start: until the first video byte, its stamp and what
  // audio plays with it have come.
  const auto head_done = [&] {
    return cut.tail_from && walk.video_start && walk.stamped_picture && pack.logical >= cut.head_end;
  };
  PackReader packs(cut.source, cut.geometry, cut.lookback_pack, damage);
  while (!head_done() && packs.Next(pack)) {
    if (TakeUserBreak(host)) return std::nullopt;
    ReportProgress(host, cut, kIndexShare, kSurveyShare, pack.logical);
    SurveyPack(cut, pack, survey, survey.audio, walk);
    if (walk.end_pack_end && AudioComplete(cut, walk, survey, survey.audio, pack)) break;
  }
  if (head_done()) {
    survey.tail_from = cut.tail_from;
    PackReader tail(cut.source, cut.geometry, *cut.tail_from, damage);
    while (tail.Next(pack)) {
      if (TakeUserBreak(host)) return std::nullopt;
      ReportProgress(host, cut, kIndexShare, kSurveyShare, pack.logical);
      SurveyPack(cut, pack, survey, survey.tail_audio, walk);
      if (walk.end_pack_end && AudioComplete(cut, walk, survey, survey.tail_audio, pack)) break;
    }
  }
  if (!walk.video_start) throw ExactCutError("Exact cut: the I picture's video packet cannot be read");
  if (cut.video_end && !walk.end_pack_end) {
    throw ExactCutError("Exact cut: the video packet after the last picture cannot be read");
  }
  ChooseAudio(cut, walk, survey);
  ChooseCopyStart(cut, walk, survey);
  return survey;
}

}  // namespace splicery
