// The re-encoder a frame-exact cut asks through (frame_exact/picture_reencoder.h):
// the wanted pictures decoded from the source's video and encoded again as
// one closed group that fits the stream.
#pragma once

#include <optional>
#include <string>

#include "frame_exact/picture_reencoder.h"

namespace splicery {

// A ReencodeFunction. None, with why in `failure`, when the video does not
// hold every wanted picture, its pictures do not match `job.coded_display`,
// or the encoder refuses the format.
std::optional<ReencodedGroup> ReencodeGroup(const ReencodeJob& job, std::string& failure);

}  // namespace splicery
