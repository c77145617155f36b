#include "exact/pack_survey.h"

#include <algorithm>
#include <utility>

#include "bytes/damage_log.h"
#include "exact/exact_cut_error.h"
#include "exact/pack_reader.h"
#include "mpeg/stream_syntax.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// How far past the pack that ends the cut's video the survey looks for the
// audio that plays with the last pictures, when no clock reference says
// that all of it has come.
constexpr std::int64_t kAudioSearchBytes = 4 * 1024 * 1024;

// What the survey saw of the video on its way.
struct VideoSeen {
  bool start_found = false;
  // Where the pack (or piece of one) that holds the first video byte after the cut ends.
  std::optional<std::int64_t> end_pack_end;
  // The first picture whose packet carries a time stamp, and the stamp.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> stamped_picture;
};

std::optional<double> VideoStartTime(const CutInputs& cut, const VideoSeen& video) {
  if (!video.stamped_picture || cut.picture_ticks <= 0) return std::nullopt;
  return static_cast<double>(video.stamped_picture->second) +
         (static_cast<double>(cut.plan.first_picture) - video.stamped_picture->first) * cut.picture_ticks;
}

std::optional<double> VideoEndTime(const CutInputs& cut, std::optional<double> start_time) {
  if (!start_time) return std::nullopt;
  return *start_time + (cut.plan.last_picture - cut.plan.first_picture + 1.0) * cut.picture_ticks;
}

void TakeFirstPack(const PackView& pack, Survey& survey) {
  if (!pack.layout) throw ExactCutError("Exact cut: no pack header where the cut starts");
  if (!pack.layout->continues) survey.first_pack_size = static_cast<std::int64_t>(pack.bytes.size());
  survey.first_pack_header.assign(pack.bytes.begin(),
                                  pack.bytes.begin() + static_cast<std::ptrdiff_t>(pack.layout->pack_header_size));
  survey.mpeg2_packs = pack.layout->mpeg2;
}

void TakeVideoPacket(const CutInputs& cut, const PackView& pack, const PacketSpan& packet, VideoSeen& video) {
  const PayloadRange payload = PayloadOf(pack, packet);
  video.start_found |= payload.begin <= cut.video_start && cut.video_start < payload.end;
  if (cut.video_end && payload.begin <= *cut.video_end && *cut.video_end < payload.end && !video.end_pack_end) {
    video.end_pack_end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
  }
  const std::optional<std::uint32_t> picture = FirstPictureIn(cut.coded, payload.begin, payload.end);
  if (packet.pts && picture && !video.stamped_picture) video.stamped_picture = {{*picture, *packet.pts}};
}

void TakeAudioPacket(const PackView& pack, const PacketSpan& packet, AudioTrack& track) {
  const std::int64_t at = track.walker.BytesFed();
  track.walker.Append(pack.bytes.subspan(packet.payload_offset, packet.PayloadSize()));
  if (packet.pts) track.stamped.push_back({at, track.walker.BytesFed(), *packet.pts});
  track.packet_ends.push_back({track.walker.BytesFed(), pack.logical + static_cast<std::int64_t>(pack.bytes.size())});
}

// Takes in one pack: where the video's ends lie, its first stamp, the audio bytes.
void SurveyPack(const CutInputs& cut, const PackView& pack, Survey& survey, VideoSeen& video) {
  if (survey.first_pack_header.empty()) TakeFirstPack(pack, survey);
  survey.range_end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
  if (!pack.layout) return;
  for (const PacketSpan& packet : pack.layout->packets) {
    if (!packet.parsed) continue;
    if (packet.stream_code == cut.index.video_stream_code) {
      TakeVideoPacket(cut, pack, packet, video);
    } else if (IsVideoStream(packet.stream_code)) {
      survey.other_video.insert(packet.stream_code);
    } else if (IsAudioStream(packet.stream_code)) {
      TakeAudioPacket(pack, packet, survey.audio[packet.stream_code]);
    }
  }
}

// Past the cut's video: whether every audio frame that plays with it has come.
bool AudioComplete(const CutInputs& cut, const VideoSeen& video, const Survey& survey, const PackView& pack) {
  const std::optional<double> end_time = VideoEndTime(cut, VideoStartTime(cut, video));
  if (!end_time) return true;
  // Bytes arrive before they are played: a later clock means all has arrived.
  if (pack.layout && pack.layout->scr && static_cast<double>(*pack.layout->scr) > *end_time) return true;
  if (survey.range_end - *video.end_pack_end > kAudioSearchBytes) return true;
  return std::all_of(survey.audio.begin(), survey.audio.end(), [&](const auto& entry) {
    const AudioTrack& track = entry.second;
    return !track.stamped.empty() && static_cast<double>(track.stamped.back().pts) >= *end_time;
  });
}

// Times the video by its first stamp, keeps the audio frames that go with
// it, and ends the copy with the last pack that holds any of them.
void ChooseAudio(const CutInputs& cut, const VideoSeen& video, Survey& survey) {
  survey.video_start_time = VideoStartTime(cut, video);
  const std::optional<double> video_end_time = VideoEndTime(cut, survey.video_start_time);
  if (video.end_pack_end) survey.range_end = *video.end_pack_end;
  for (auto& [code, track] : survey.audio) {
    track.walker.Finish();
    track.TimeFrames();
    track.ChooseFrames(survey.video_start_time, video_end_time);
    if (video.end_pack_end) survey.range_end = std::max(survey.range_end, track.KeptPacksEnd());
  }
}

}  // namespace

std::optional<Survey> SurveyPacks(const CutInputs& cut, EngineHost& host) {
  DamageLog damage;
  PackReader packs(cut.source, cut.geometry, cut.first_pack, damage);
  PackView pack;
  Survey survey;
  VideoSeen video;
  while (packs.Next(pack)) {
    if (TakeUserBreak(host)) return std::nullopt;
    ReportProgress(host, cut, kIndexShare, kSurveyShare, pack.logical);
    SurveyPack(cut, pack, survey, video);
    if (video.end_pack_end && AudioComplete(cut, video, survey, pack)) break;
  }
  if (!video.start_found) throw ExactCutError("Exact cut: the I picture's video packet cannot be read");
  if (cut.video_end && !video.end_pack_end) {
    throw ExactCutError("Exact cut: the video packet after the last picture cannot be read");
  }
  ChooseAudio(cut, video, survey);
  return survey;
}

}  // namespace splicery
