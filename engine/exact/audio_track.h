// One audio stream of an exact cut: its frames, their times, and the bytes
// of whole frames the cut keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/pack_reader.h"
#include "mpeg/audio_frames.h"

namespace splicery {

// Stream bytes [begin, end) came in a packet stamped `pts`.
struct StampedRange {
  std::int64_t begin;
  std::int64_t end;
  std::uint64_t pts;
};

// One packet of the stream: the stream bytes it carries, and where it lies.
struct AudioPacket {
  std::int64_t stream_begin;
  std::int64_t stream_end;
  PacketPlace place;
};

struct AudioTrack {
  AudioFrameWalker walker;
  std::vector<StampedRange> stamped;
  std::vector<AudioPacket> packets;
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

  // Whole frames from the one that starts nearest `start` (none: the first;
  // with `not_before`, the first that starts at `start` or later) to the
  // one that ends nearest `end` (none: the last): a cut's share of audio
  // that goes on from another's.
  void ChooseFramesNearest(std::optional<double> start, std::optional<double> end, bool not_before = false);
  // Where the first kept frame starts and the last one ends, in 90 kHz
  // ticks; none when none is kept or it has no time.
  std::optional<double> KeptStart() const;
  std::optional<double> KeptEnd() const;

  // The packet holding the last kept byte; none when none is kept.
  std::optional<PacketPlace> LastKeptPlace() const;
  // The packet holding the first kept byte; none when none is kept.
  std::optional<PacketPlace> FirstKeptPlace() const;
  // The stream bytes that come before the logical offset `at`.
  std::int64_t StreamOffsetAt(std::int64_t at) const;

  // The frame that starts first in [begin, end), and its time.
  std::optional<std::pair<std::size_t, std::optional<double>>> FirstFrameIn(std::int64_t begin, std::int64_t end) const;
};

}  // namespace splicery
