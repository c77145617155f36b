// One segment of a join, ready to be written: its source, the source's
// picture index and the plan of its cut.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "exact/exact_cut_plan.h"
#include "index/picture_index.h"
#include "join/part_refit.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

struct JoinPart {
  std::string name;  // the source as the log names it
  const ByteSource* source = nullptr;
  StreamGeometry geometry;
  const PictureIndex* index = nullptr;
  ExactCutPlan plan;
  // The last picture the cut shows: after a last B picture, the anchor it
  // refers forward to is shown as well, and the B pictures between them.
  std::uint32_t last_shown = 0;
  // File offsets of the B pictures shown before the I picture, which come
  // right after it: left out, as they would be shown from the last
  // segment's references. None when there are none or they do not lie together.
  std::optional<std::pair<std::int64_t, std::int64_t>> leading_pictures = std::nullopt;
  // The pictures a decoder shows: from the I picture to `last_shown`, less
  // any whose data the cut leaves out.
  std::uint32_t shown_pictures = 0;
  std::uint32_t first_asked = 0;  // the first picture the segment names
  // The first picture the cut shows: the I picture, or with `refit` the one asked for.
  std::uint32_t first_shown = 0;
  // Set for a segment whose ends are encoded again.
  std::shared_ptr<PartRefit> refit = nullptr;
  // With `refit`: how full its last picture leaves the video buffer, as a
  // share of it, where it is known; the segment after it goes on from there.
  std::optional<double> end_fullness = std::nullopt;

  std::optional<PictureRate> Rate() const;
};

// The cut of pictures `first` to `last` (none: the last whole one) of an
// indexed source, as the exact cut plans it, ending before a sequence end
// code: the joined stream has one, at its end. Raises ExactCutError.
JoinPart PlanJoinPart(std::string name, const ByteSource& source, const StreamGeometry& geometry,
                      const PictureIndex& index, std::uint32_t first, std::optional<std::uint32_t> last,
                      EngineHost& host);

}  // namespace splicery
