// What page 2 says of one picture: its number, type and time, and, for a
// frame-exact cut, how many pictures a cut starting there encodes again.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"

// "Picture 40: B, 0:00:01.335"; a number past the index's end is "Picture 40".
QString PictureDescription(const splicery::PictureIndex& index, std::uint32_t number,
                           std::optional<splicery::PictureRate> rate, bool frame_exact);
