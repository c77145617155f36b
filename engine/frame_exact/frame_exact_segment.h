// A segment of a join made frame-exact: it shows exactly the pictures it
// names, the pictures between each of its marks and the nearest I picture
// encoded again as a frame-exact cut encodes them.
#pragma once

#include "frame_exact/picture_reencoder.h"
#include "join/join_part.h"

namespace splicery {

// Encodes the segment's runs and gives it their refit. Raises ExactCutError
// when they cannot be encoded.
void MakeFrameExact(JoinPart& part, ReencodeFunction reencode);

}  // namespace splicery
