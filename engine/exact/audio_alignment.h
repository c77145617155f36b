// Where a stream joined from many cuts wants a cut's audio: starting where
// the joined audio ends so far, so that the part of a frame one cut could
// not keep is made up at the next, and ending with the pictures shown.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace splicery {

struct AudioAlignment {
  // Where the joined stream shows the cut's first picture, in 90 kHz ticks;
  // none: where its source shows it.
  std::optional<double> video_start;
  // Where each audio stream of the joined stream ends so far; a stream not
  // here starts with the video.
  std::map<std::uint8_t, double> audio_ends;
  // The last picture the cut shows, by display number: the anchor after a
  // last B picture is shown too.
  std::uint32_t last_shown_picture = 0;
};

}  // namespace splicery
