// What every step of an exact cut reads: the source, its index, the plan,
// and where the plan's places lie in the logical stream.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "exact/audio_alignment.h"
#include "exact/exact_cut_plan.h"
#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// Progress shares: reading the index, surveying the cut; writing it takes the rest.
inline constexpr int kIndexShare = 33;
inline constexpr int kSurveyShare = 33;

// Pictures in coded order: logical offset of the picture start code, display number.
using CodedPictures = std::vector<std::pair<std::int64_t, std::uint32_t>>;

struct CutInputs {
  const ByteSource& source;
  // The source's, ending where the index found the stream's end: the zero
  // bytes after it are never read as part of a pack.
  StreamGeometry geometry;
  const PictureIndex& index;
  const ExactCutPlan& plan;
  CodedPictures coded;
  std::int64_t lookback_pack = 0;  // logical offsets, as are the next two
  std::int64_t video_start = 0;
  std::optional<std::int64_t> video_end;
  std::optional<PictureRate> rate;  // of the sequence header in force
  double picture_ticks = 0;         // one picture's time in 90 kHz ticks; 0 for an unknown rate
  // Logical offsets of video bytes within the kept range left out: in a
  // joined stream, the B pictures shown before the I picture, which would
  // otherwise be shown from the references of the cut before.
  std::optional<std::pair<std::int64_t, std::int64_t>> video_skip = std::nullopt;
  // For a cut that is part of a joined stream: how its audio lines up; null for a cut alone.
  const AudioAlignment* alignment = nullptr;
  // A long cut is surveyed from its start to `head_end` and from
  // `tail_from` (a pack some groups of pictures before its last picture)
  // on, logical offsets both; none for a cut short enough to read whole.
  std::optional<std::int64_t> tail_from = std::nullopt;
  std::int64_t head_end = 0;
  // A frame-exact cut's audio plays with these pictures (display numbers),
  // not with the plan's; its copy starts at a pack no later than
  // `copy_from_at_most` and ends no sooner than `copy_to_at_least` (logical
  // offsets), for the room its re-encoded pictures take.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> audio_pictures = std::nullopt;
  std::optional<std::int64_t> copy_from_at_most = std::nullopt;
  std::int64_t copy_to_at_least = 0;
};

// Where the survey of a long cut takes up its end, if the cut is long.
void PlanSurveyEnds(CutInputs& cut);

CutInputs InputsOf(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                   const ExactCutPlan& plan);

// The first picture whose start code begins in [begin, end).
std::optional<std::uint32_t> FirstPictureIn(const CodedPictures& coded, std::int64_t begin, std::int64_t end);

// How many pictures come before the one of that display number in coded order.
std::optional<std::size_t> CodedPlaceOf(const CodedPictures& coded, std::uint32_t number);

// Tells the host how far a step that takes `share` percent from `base` on has come at `position`.
void ReportProgress(EngineHost& host, const CutInputs& cut, int base, int share, std::int64_t position);

}  // namespace splicery
