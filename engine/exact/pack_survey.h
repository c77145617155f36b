// The survey of an exact cut's packs, read once before anything is written:
// the first pack's header and size, where the copy ends, the time of the
// I picture, and the audio frames to keep.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "bytes/engine_host.h"
#include "exact/audio_track.h"
#include "exact/cut_inputs.h"

namespace splicery {

struct Survey {
  std::int64_t first_pack_size = 0;
  std::vector<std::uint8_t> first_pack_header;
  std::int64_t range_end = 0;              // logical offset after the last pack copied
  std::optional<double> video_start_time;  // PTS of the I picture, in 90 kHz ticks
  std::map<std::uint8_t, AudioTrack> audio;
};

// None on a user break; raises ExactCutError when the cut's video packets
// at either end cannot be read.
std::optional<Survey> SurveyPacks(const CutInputs& cut, EngineHost& host);

bool IsAudioStream(std::uint8_t code);

}  // namespace splicery
