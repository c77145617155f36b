// The command-line commands over a picture index: "frames" lists every
// picture, "preview" writes one as PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_index.h"
#include "stream_geometry.h"

namespace splicery {

// Runs `frames SOURCE` or `preview SOURCE FRAME OUT.png` and returns the exit
// status; nothing when the arguments name neither command.
std::optional<int> RunIndexCommand(const std::vector<std::string>& args);

// Tells raw sectors (behind a RIFF/CDXA header or from the file's start) from a plain file.
StreamGeometry DetectStreamGeometry(int fd);

// The picture a cut from `frame` begins with: the first I picture whose cut
// starts at or after the frame's position estimated from the file size.
std::optional<std::uint32_t> PreviewPictureForFrame(const PictureIndex& index, const StreamGeometry& geometry,
                                                    std::int64_t frame);

}  // namespace splicery
