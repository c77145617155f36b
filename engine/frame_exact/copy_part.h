// The copied part of a frame-exact cut: the exact cut from its first I
// picture to its last anchor, less the B pictures shown before that I
// picture, which are encoded again with the pictures before it. When
// nothing is copied, the exact cut of the whole range carries the audio and
// gives its video packets as room.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "bytes/byte_source.h"
#include "exact/cut_inputs.h"
#include "exact/exact_cut_plan.h"
#include "frame_exact/frame_exact_plan.h"
#include "frame_exact/run_pacing.h"
#include "frame_exact/video_room.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

struct CopyPart {
  ExactCutPlan plan;
  bool copies_video = false;
  // File offsets of the video bytes within the plan's left out.
  std::optional<std::pair<std::int64_t, std::int64_t>> skip;
  // The copy's first I picture comes without a GOP header: the run before it brings one.
  bool needs_gop_header = false;
  // Display numbers: the copied picture last in coded order, and the one decoded after the first.
  std::optional<std::uint32_t> last_copied;
  std::optional<std::uint32_t> second_copied;
};

// Raises ExactCutError for a copy the index cannot give.
CopyPart CopyPartOf(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                    const FrameExactPlan& plan);

// Logical offsets: the pack a copy starts at for the run before it, and the
// packet holding the copy's first video byte, before which the run goes.
struct HeadRoom {
  std::int64_t from = 0;
  std::int64_t video_start_packet = 0;
  // The run's bytes each padding packet takes (as FillLayout's head_takes); empty: from the first on.
  std::vector<std::pair<std::int64_t, std::int64_t>> takes;
};

// Places the run in the room before the copy; none when it does not fit.
using HeadPlacer = std::function<std::optional<RunPlacement>(const RoomBefore& room)>;

// The room from the latest group of pictures before the copy in which
// `place` places the run; none when no group within reach gives enough.
std::optional<HeadRoom> HeadRoomStart(const CutInputs& cut, const CopyPart& part, const HeadPlacer& place);

}  // namespace splicery
