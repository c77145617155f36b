// The words for a picture the pointer is over on the strip: its number, its
// type and when it is shown, e.g. "picture 120, B, 0:00:04.004".
#pragma once

#include <QString>
#include <cstdint>

#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"

QString StripPictureText(std::uint32_t number, splicery::PictureCodingType type, splicery::PictureRate rate);
