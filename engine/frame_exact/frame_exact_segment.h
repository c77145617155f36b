// A segment of a join made frame-exact: it shows exactly the pictures it
// names, the pictures between each of its marks and the nearest I picture
// encoded again as a frame-exact cut encodes them.
#pragma once

#include <optional>

#include "bytes/engine_host.h"
#include "frame_exact/picture_reencoder.h"
#include "join/join_part.h"

namespace splicery {

// Encodes the segment's runs and gives it their refit; false after a user
// break, polled before each encoding. Its first run starts with the video
// buffer as full as `start_fullness` (the segment before's end_fullness)
// says, where it fits so. Raises ExactCutError when they cannot be encoded.
bool MakeFrameExact(JoinPart& part, std::optional<double> start_fullness, ReencodeFunction reencode, EngineHost& host);

}  // namespace splicery
