// The copied part of a frame-exact cut: the exact cut from its first I
// picture to its last anchor, less the B pictures shown before that I
// picture, which are encoded again with the pictures before it. When
// nothing is copied, the exact cut of the whole range carries the audio and
// gives its video packets as room.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bytes/byte_source.h"
#include "exact/cut_inputs.h"
#include "exact/exact_cut_plan.h"
#include "frame_exact/frame_exact_plan.h"
#include "frame_exact/run_pacing.h"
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
// packet from which the copy's video goes on as the source has it, before
// which the run goes.
struct HeadRoom {
  std::int64_t from = 0;
  std::int64_t video_start_packet = 0;
  // The packets that take the run, and the copy's video laid again after
  // it; empty: the padding packets before the copy's video, from the first on.
  std::vector<SlotTake> takes;
  std::int64_t relaid = 0;  // bytes of the copy's video laid again
};

// Logical offsets of the packs of the groups of pictures before the copy's
// first picture, the latest first; as many as a run before it looks back.
std::vector<std::int64_t> GroupPacksBefore(const CutInputs& cut, const CopyPart& part);

// The room from the latest group of pictures before the copy from which
// the packets the copy pads give `wanted` bytes; none when even the
// stream's start gives less.
std::optional<HeadRoom> HeadRoomStart(const CutInputs& cut, const CopyPart& part, std::size_t wanted);

}  // namespace splicery
