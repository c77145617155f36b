/*
 * Works out when each audio frame plays and which run of whole frames a cut keeps. TimeFrames has
 * to run once the walker has its frames and before a choice is made, because the other methods
 * index `times` by frame number. One of the two Choose methods then sets the byte range from
 * keep_from up to, but not including, keep_to. The Kept methods read that range back as times or
 * as packet places, and an empty range means that nothing is kept. Lookups use binary search, so
 * frames and packets must stay in stream order.
 */
#include "exact/audio_track.h"

#include <algorithm>
#include <cmath>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The first of `frames` that starts at or after `at`.
std::vector<AudioFrame>::const_iterator FrameFrom(const std::vector<AudioFrame>& frames, std::int64_t at) {
  return std::lower_bound(frames.begin(), frames.end(), at,
                          [](const AudioFrame& f, std::int64_t from) { return f.position < from; });
}

// Where the packet that carries the byte at `stream_offset` lies; none past the last packet.
std::optional<PacketPlace> PlaceHolding(const std::vector<AudioPacket>& packets, std::int64_t stream_offset) {
  // With packets covering 0 to 2000 and 2000 to 4000, byte 2000 belongs to the second, because
  // stream_end is the first byte after a packet.
  const auto holding =
      std::lower_bound(packets.begin(), packets.end(), stream_offset,
                       [](const AudioPacket& packet, std::int64_t at) { return packet.stream_end <= at; });
  if (holding == packets.end()) return std::nullopt;
  return holding->place;
}

}  // namespace

double AudioTrack::Duration(std::size_t frame) const {
  const AudioFrame& f = walker.Frames()[frame];
  // For example, 1152 samples at 48000 Hz last 1152 * 90000 / 48000 = 2160 ticks.
  return f.samples * kTicksPerSecond / f.sample_rate;
}

void AudioTrack::TimeFrames() {
  const std::vector<AudioFrame>& frames = walker.Frames();
  times.assign(frames.size(), std::nullopt);
  for (const StampedRange& range : stamped) {
    const auto found = FrameFrom(frames, range.begin);
    // A stamp whose packet has no frame starting in it is dropped; otherwise it would time a frame
    // from a later packet.
    if (found != frames.end() && found->position < range.end) {
      times[static_cast<std::size_t>(found - frames.begin())] = static_cast<double>(range.pts);
    }
  }
  // Times run forward first, so a gap is counted from the stamp before it; the backward pass then
  // only reaches frames ahead of the first stamp. With frames of 2160 ticks and frame 2 stamped
  // 90000, frame 3 gets 92160, frame 1 gets 87840 and frame 0 gets 85680. Without a stamp, all
  // stay untimed.
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (!times[i] && times[i - 1]) times[i] = *times[i - 1] + Duration(i - 1);
  }
  for (std::size_t i = times.size(); i-- > 1;) {
    if (!times[i - 1] && times[i]) times[i - 1] = *times[i] - Duration(i - 1);
  }
}

void AudioTrack::ChooseFrames(std::optional<double> video_start, std::optional<double> video_end) {
  const std::vector<AudioFrame>& frames = walker.Frames();
  // The last frame's header may have been seen before all its bytes were fed; such a frame is not
  // kept.
  const auto whole = [&](std::size_t i) { return frames[i].position + frames[i].length <= walker.BytesFed(); };
  std::optional<std::size_t> first;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!whole(i)) continue;
    // True when the frame still sounds after the video starts. For a start of 90000 and 2160 ticks
    // a frame, one at 87840 ends exactly there and is left out, while one at 87841 is kept. A
    // frame without a time passes both tests.
    const bool late_enough = !video_start || !times[i] || *times[i] > *video_start - Duration(i);
    const bool early_enough = !video_end || !times[i] || *times[i] < *video_end;
    if (!first && late_enough) first = i;
    if (first && early_enough) last = i;
  }
  // The old range stays, which is the empty one unless an earlier call chose frames.
  if (!first || !last) return;
  keep_from = frames[*first].position;
  keep_to = frames[*last].position + frames[*last].length;
}

void AudioTrack::ChooseFramesNearest(std::optional<double> start, std::optional<double> end, bool not_before) {
  const std::vector<AudioFrame>& frames = walker.Frames();
  std::optional<std::size_t> first;
  std::optional<std::size_t> last;
  // In stream order: the first frame that starts nearer `start` than the one
  // after it would, then each frame that ends nearer `end` than the one
  // before it.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Untimed frames are passed over here, while ChooseFrames lets them in.
    if (frames[i].position + frames[i].length > walker.BytesFed() || !times[i]) continue;
    const double middle = *times[i] + Duration(i) / 2;
    // Time stamps are whole ticks: a frame a tick early still follows on.
    const double starts_at = not_before ? *times[i] + 1 : middle;
    if (!first && start && starts_at <= *start) continue;
    // A frame whose middle lies before `end` ends nearer to it than the frame before does. With
    // `end` 90000 and 2160 ticks a frame, one at 88000 has its middle at 89080 and is kept.
    // Stopping here relies on times that rise with the frames.
    if (end && middle >= *end) break;
    if (!first) first = i;
    last = i;
  }
  if (!first || !last) return;
  keep_from = frames[*first].position;
  keep_to = frames[*last].position + frames[*last].length;
}

std::optional<double> AudioTrack::KeptStart() const {
  const std::vector<AudioFrame>& frames = walker.Frames();
  const auto first = FrameFrom(frames, keep_from);
  if (keep_to <= keep_from || first == frames.end()) return std::nullopt;
  return times[static_cast<std::size_t>(first - frames.begin())];
}

std::optional<double> AudioTrack::KeptEnd() const {
  const std::vector<AudioFrame>& frames = walker.Frames();
  // keep_to is the end of the last kept frame, so the frame before the first one starting there or
  // later is that last frame. This also holds when no frame follows and the search gives the end.
  const auto after = FrameFrom(frames, keep_to);
  if (keep_to <= keep_from || after == frames.begin()) return std::nullopt;
  const auto last = static_cast<std::size_t>(after - frames.begin()) - 1;
  if (!times[last]) return std::nullopt;
  return *times[last] + Duration(last);
}

std::optional<PacketPlace> AudioTrack::LastKeptPlace() const {
  if (keep_to <= keep_from) return std::nullopt;
  // keep_to itself is the first byte not kept, and may already lie in the next packet.
  return PlaceHolding(packets, keep_to - 1);
}

std::optional<PacketPlace> AudioTrack::FirstKeptPlace() const {
  if (keep_to <= keep_from) return std::nullopt;
  return PlaceHolding(packets, keep_from);
}

std::int64_t AudioTrack::StreamOffsetAt(std::int64_t at) const {
  // Searches by where packets lie in the source, not by stream bytes. Past the last packet, all
  // the bytes fed come before `at`.
  const auto after =
      std::lower_bound(packets.begin(), packets.end(), at,
                       [](const AudioPacket& packet, std::int64_t from) { return packet.place.packet < from; });
  return after == packets.end() ? walker.BytesFed() : after->stream_begin;
}

// No result means that no frame starts in the range; a result with an empty time means that one
// does but has no time.
std::optional<std::pair<std::size_t, std::optional<double>>> AudioTrack::FirstFrameIn(std::int64_t begin,
                                                                                      std::int64_t end) const {
  const std::vector<AudioFrame>& frames = walker.Frames();
  const auto found = FrameFrom(frames, begin);
  if (found == frames.end() || found->position >= end) return std::nullopt;
  const auto i = static_cast<std::size_t>(found - frames.begin());
  return std::make_pair(i, times[i]);
}

}  // namespace splicery
