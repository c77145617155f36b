// The packets around a frame-exact copy's start that its run of re-encoded
// pictures may take, as the source times them: those the copy pads before
// its first video, and from that video on its packets and the padding
// between them, with the video they carry and when its pictures decode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exact/cut_inputs.h"
#include "frame_exact/run_pacing.h"

namespace splicery {

// A picture of the copy that starts in the window's video.
struct KeptPicture {
  std::int64_t offset = 0;  // of its start code in the kept video
  std::uint32_t number = 0;
  // The stamps the source's packet gives it, when the packet's first picture is this one.
  std::optional<std::uint64_t> pts;
  std::optional<std::uint64_t> dts;
  double decode = 0;  // ticks; the copy's first picture decodes a period before it is shown
};

struct RunRoom {
  std::vector<RunSlot> before;          // padded by the copy, in stream order
  std::int64_t video_start_packet = 0;  // logical offset of the packet holding the first video byte kept
  std::vector<RunSlot> window;          // from that packet on
  std::vector<std::uint8_t> kept;       // the copy's video the window's packets carry
  std::vector<KeptPicture> pictures;    // in coded order
  // When the plan's first picture is shown, by the first stamp of the window's video.
  std::optional<double> first_shown;
};

// From the pack at `from` (a logical offset) until the picture `last_shown`
// (a display number) is shown. When the copy keeps video (`copies_video`),
// the window ends with a packet of it: past that time, or the last before
// the packet that holds the video after the copy's.
RunRoom ReadRunRoom(const CutInputs& cut, std::int64_t from, std::uint32_t last_shown, bool copies_video);

}  // namespace splicery
