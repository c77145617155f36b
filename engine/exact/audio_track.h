// One audio stream of an exact cut: its frames, their times, and the bytes
// of whole frames the cut keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "mpeg/audio_frames.h"

namespace splicery {

// Stream bytes [begin, end) came in a packet stamped `pts`.
struct StampedRange {
  std::int64_t begin;
  std::int64_t end;
  std::uint64_t pts;
};

struct AudioTrack {
  AudioFrameWalker walker;
  std::vector<StampedRange> stamped;
  // For each packet: the stream bytes fed up to its end, and where its pack
  // (or piece of one) ends in the logical stream.
  std::vector<std::pair<std::int64_t, std::int64_t>> packet_ends;
  std::vector<std::optional<double>> times;  // in 90 kHz ticks, one per frame
  std::int64_t keep_from = 0;
  std::int64_t keep_to = 0;

  // In 90 kHz ticks.
  double Duration(std::size_t frame) const;

  // A packet time stamp belongs to the first frame that starts in its
  // packet; frames between stamps take their times from their neighbours.
  void TimeFrames();

  // Whole frames from the first that starts within a frame of the video's
  // start to the last that starts before its end.
  void ChooseFrames(std::optional<double> video_start, std::optional<double> video_end);

  // Where the last pack holding a kept byte ends; 0 when none is kept.
  std::int64_t KeptPacksEnd() const;

  // The frame that starts first in [begin, end), and its time.
  std::optional<std::pair<std::size_t, std::optional<double>>> FirstFrameIn(std::int64_t begin, std::int64_t end) const;
};

}  // namespace splicery
