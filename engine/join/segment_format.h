// What must agree between the segments of a join: the pictures' size, rate
// and aspect, the video stream, and each audio stream's sampling rate,
// layer and mode. Checked before anything is written.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "join/join_part.h"
#include "mpeg/audio_frames.h"

namespace splicery {

struct SegmentFormat {
  int width = 0;
  int height = 0;
  int rate_code = 0;
  int aspect_code = 0;
  std::uint8_t video_stream_code = 0;
  std::map<std::uint8_t, AudioFrameHeader> audio;  // the first frame's header of each stream
  bool video_stamped = false;                      // a video packet from the cut's start on carries a PTS
};

// The sequence header in force where the cut starts, and the audio streams
// found near there.
SegmentFormat FormatOf(const JoinPart& part);

// Raises JoinError naming the first segment whose pictures carry no time
// stamps to join by, or that differs from the first one, and how.
void RefuseUnlikeSegments(const std::vector<SegmentFormat>& formats);

}  // namespace splicery
