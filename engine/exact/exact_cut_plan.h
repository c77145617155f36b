// Which pictures an exact cut takes and where their bytes lie, worked out
// from the picture index alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "index/picture_index.h"

namespace splicery {

struct ExactCutPlan {
  std::uint32_t first_picture = 0;  // the I picture the cut starts with, by display number
  std::uint32_t last_picture = 0;   // the last picture asked for
  std::int64_t first_pack = 0;      // file offset of the pack that holds the first video byte kept
  // File offset of a pack a group of pictures before it: audio sent ahead of
  // the video is looked for from there.
  std::int64_t lookback_pack = 0;
  std::int64_t video_start = 0;  // file offset of the first video byte kept: a GOP header or the I picture
  bool starts_with_gop_header = false;
  // The kept video starts without a GOP header: the lead-in brings one of its own.
  bool gop_header_in_lead_in = false;
  // B pictures that follow the I picture in coded order are shown before it
  // and refer to a picture the cut leaves out; the GOP header says so.
  bool needs_broken_link = false;
  // File offset of the first video byte after the last picture needed; none
  // when the cut keeps the video to its end.
  std::optional<std::int64_t> video_end;
  std::uint32_t sequence_header = 0;  // the one in force, by its place in the index
};

// Why a plan cannot be made, in words for the log.
struct ExactCutRefusal {
  std::string reason;
};

// The cut from picture `start` to `last` (already within the index), both by
// display number.
std::variant<ExactCutPlan, ExactCutRefusal> PlanExactCut(const PictureIndex& index, std::uint32_t start,
                                                         std::uint32_t last);

// Pictures after the last asked for whose data lies between `video_start`
// and `video_end` (none: the stream's end) are shown too: the anchor a last B
// picture refers forward to, in its group or the next. The last shown, by
// display number.
std::uint32_t LastPictureShown(const PictureIndex& index, std::uint32_t last, std::int64_t video_start,
                               std::optional<std::int64_t> video_end);

}  // namespace splicery
