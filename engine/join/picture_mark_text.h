// A picture mark as cut lists write it: a picture number, or a time h:mm:ss.mmm.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "join/edit_list.h"
#include "mpeg/frame_time_text.h"

namespace splicery {

// "1200", or "0:01:05.250" (hours of any length, two-digit minutes and
// seconds below 60, three-digit milliseconds).
std::string PictureMarkText(const PictureMark& mark);
// The reverse: digits only, a picture number within 32 bits, or a time as
// written above; none for anything else.
std::optional<PictureMark> PictureMarkOfText(std::string_view text);
// The picture shown at a time written as above, at `rate`; none for a text
// that is not such a time.
std::optional<std::int64_t> PictureAtTimeText(std::string_view text, PictureRate rate);

}  // namespace splicery
