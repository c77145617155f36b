// What a row of page 2's segment list says: its source, its first and last
// picture and their times, as far as they are known without reading the
// source again.
#pragma once

#include <QString>
#include <optional>

#include "join/edit_list.h"
#include "mpeg/frame_time_text.h"

// "film.mpg: pictures 0-899, 0:00:00.000-0:00:29.963"; a track as
// "film.cue#2", an open end as "to the end". Without the source's picture
// rate a picture's time (or a time's picture) is left out rather than
// guessed, but for the first picture, shown at 0:00:00.000.
QString SegmentRowText(const splicery::Segment& segment, std::optional<splicery::PictureRate> rate);
