#include "exact/pack_survey.h"

#include <utility>

#include "bytes/damage_log.h"
#include "exact/exact_cut_error.h"
#include "exact/pack_reader.h"
#include "mpeg/stream_syntax.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// What the survey saw of the video on its way.
struct VideoSeen {
  bool start_found = false;
  bool end_found = false;
  // The first picture whose packet carries a time stamp, and the stamp.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> stamped_picture;
};

// Takes in one pack: where the video's ends lie, its first stamp, the audio bytes.
void SurveyPack(const CutInputs& cut, const PackView& pack, Survey& survey, VideoSeen& video) {
  if (survey.first_pack_header.empty()) {
    if (!pack.layout) throw ExactCutError("Exact cut: no pack header where the cut starts");
    if (!pack.layout->continues) survey.first_pack_size = static_cast<std::int64_t>(pack.bytes.size());
    survey.first_pack_header.assign(pack.bytes.begin(), pack.bytes.begin() + kPackHeaderSize);
  }
  survey.range_end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
  if (!pack.layout) return;
  for (const PacketSpan& packet : pack.layout->packets) {
    if (!packet.parsed) continue;
    const PayloadRange payload = PayloadOf(pack, packet);
    if (packet.stream_code == cut.index.video_stream_code) {
      video.start_found |= payload.begin <= cut.video_start && cut.video_start < payload.end;
      video.end_found |= cut.video_end && payload.begin <= *cut.video_end && *cut.video_end < payload.end;
      const std::optional<std::uint32_t> picture = FirstPictureIn(cut.coded, payload.begin, payload.end);
      if (packet.pts && picture && !video.stamped_picture) video.stamped_picture = {{*picture, *packet.pts}};
    } else if (IsAudioStream(packet.stream_code)) {
      AudioTrack& track = survey.audio[packet.stream_code];
      const std::int64_t at = track.walker.BytesFed();
      track.walker.Append(pack.bytes.subspan(packet.payload_offset, packet.PayloadSize()));
      if (packet.pts) track.stamped.push_back({at, track.walker.BytesFed(), *packet.pts});
    }
  }
}

// Times the video by its first stamp, then keeps the audio frames that go with it.
void ChooseAudio(const CutInputs& cut, const VideoSeen& video, Survey& survey) {
  if (video.stamped_picture && cut.picture_ticks > 0) {
    survey.video_start_time =
        static_cast<double>(video.stamped_picture->second) +
        (static_cast<double>(cut.plan.first_picture) - video.stamped_picture->first) * cut.picture_ticks;
  }
  std::optional<double> video_end_time;
  if (survey.video_start_time) {
    video_end_time =
        *survey.video_start_time + (cut.plan.last_picture - cut.plan.first_picture + 1.0) * cut.picture_ticks;
  }
  for (auto& [code, track] : survey.audio) {
    track.walker.Finish();
    track.TimeFrames();
    track.ChooseFrames(survey.video_start_time, video_end_time);
  }
}

}  // namespace

bool IsAudioStream(std::uint8_t code) { return code >= kFirstAudioStreamCode && code <= kLastAudioStreamCode; }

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
    if (cut.video_end && *cut.video_end < survey.range_end) break;
  }
  if (!video.start_found) throw ExactCutError("Exact cut: the I picture's video packet cannot be read");
  if (cut.video_end && !video.end_found) {
    throw ExactCutError("Exact cut: the video packet after the last picture cannot be read");
  }
  ChooseAudio(cut, video, survey);
  return survey;
}

}  // namespace splicery
