// The command line's commands over a picture index: "frames" lists every
// picture, "preview" writes the one a cut from a frame begins with as PNG.
#pragma once

#include <string>

#include "stream_engine.h"

namespace splicery {

// One line per picture in display order (number, type, time, cut start,
// picture offset), then a summary line. Returns the exit status.
int RunFrames(const SourceChoice& choice);

// verify: the model of the system target decoder over the source; prints
// what it found and a summary line.
int RunVerify(const SourceChoice& choice);

// Writes the picture at which a cut from the frame text begins and ends with
// "[INFO] Preview: picture N (TYPE, TIME)". Returns the exit status.
int RunPreview(const SourceChoice& choice, const std::string& frame_text, const std::string& png_path);

}  // namespace splicery
