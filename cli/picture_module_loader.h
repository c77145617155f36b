// Finds and loads the picture module for the commands that decode.
#pragma once

#include <string>

#include "frame_exact/picture_reencoder.h"
#include "join/overlap.h"
#include "pictures/picture_module.h"

namespace splicery {

// The module's preview writer, or null with why in `failure`. The module
// stays loaded until the program ends.
WritePreviewFunction LoadPreviewWriter(std::string& failure);

// The module's finder of the pictures a source repeats from the one before
// it, or null with why in `failure`; loaded as the preview writer is.
FindOverlapFunction LoadOverlapFinder(std::string& failure);

// The module's re-encoder of the pictures a frame-exact cut does not copy,
// loaded as the preview writer is, on a thread of its own: the call returns
// at once with a re-encoder that waits for the load, which so overlaps the
// reading of the source's index. When the load fails, the re-encoder says why.
ReencodeFunction ReencoderLoadedAlongside();

}  // namespace splicery
