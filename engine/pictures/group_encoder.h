// FFmpeg's MPEG-1 video encoder set to make one closed group of pictures
// that fits a stream: its size, picture rate, bit rate, video buffer and
// quantiser matrices, an I picture then P pictures, and a time code that
// continues the stream's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_exact/picture_reencoder.h"
#include "pictures/libav_handles.h"

namespace splicery {

// The encoder's stream for `pictures`, in display order, as `job` asks for
// them; none, with why in `failure`, when the encoder refuses or fails.
std::optional<std::vector<std::uint8_t>> EncodeClosedGroup(const ReencodeJob& job,
                                                           const std::vector<FrameHandle>& pictures,
                                                           std::string& failure);

}  // namespace splicery
