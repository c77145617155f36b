// The survey of an exact cut's packs, read once before anything is written:
// where the copy starts and ends, the header of the pack it starts in, the
// time of the I picture, the audio frames to keep, and the video streams
// left out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "bytes/engine_host.h"
#include "exact/audio_track.h"
#include "exact/cut_inputs.h"

namespace splicery {

struct Survey {
  // Logical offset the copy starts at: a pack's start, or with
  // `copy_inside_pack` a packet's start inside a long pack.
  std::int64_t copy_from = 0;
  bool copy_inside_pack = false;
  std::int64_t first_pack_size = 0;  // of the pack the copy starts with; 0 when it starts inside one
  std::vector<std::uint8_t> first_pack_header;
  bool mpeg2_packs = false;                // an MPEG-2 program stream
  std::int64_t range_end = 0;              // logical offset after the last pack copied
  std::optional<double> video_start_time;  // PTS of the I picture, in 90 kHz ticks
  // DTS of the I picture: as the stamps of the stream around it have it,
  // one picture's time for each picture in coded order.
  std::optional<double> video_start_decode_time;
  std::map<std::uint8_t, AudioTrack> audio;
  std::set<std::uint8_t> other_video;  // video streams besides the one cut, padded out
  // A long cut is surveyed at its two ends only: `audio` then holds the
  // streams around its start, where their first kept frame lies, and
  // `tail_audio` those from `tail_from` (a pack's logical offset) on, where
  // their last one lies, each counting its stream bytes from there.
  std::optional<std::int64_t> tail_from;
  std::map<std::uint8_t, AudioTrack> tail_audio;
};

// Where an audio stream's kept frames start and end, in 90 kHz ticks.
std::optional<std::pair<double, double>> KeptAudioTimes(const Survey& survey, std::uint8_t code);

// None on a user break; raises ExactCutError when the cut's video packets
// at either end cannot be read.
std::optional<Survey> SurveyPacks(const CutInputs& cut, EngineHost& host);

}  // namespace splicery
