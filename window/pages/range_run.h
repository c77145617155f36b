// What page 2 reads of the run the main window holds, asked afresh each
// time, as the index and the exact cut choice change it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"

struct RangeRun {
  std::int32_t frames = 0;  // the frames the range selector counts
  std::optional<splicery::PictureRate> rate;
  std::vector<double> entry_fractions;                  // a disc track's entry points
  std::shared_ptr<const splicery::PictureIndex> index;  // once read
  bool by_index = false;                                // the frames are the index's pictures
  bool frame_exact = false;                             // a cut encodes again up to the nearest I picture
};
