// What the re-encoder is given for a run of pictures: the source's video
// from the I picture their decoding starts with, and the format of the
// stream the encoded pictures must fit.
#pragma once

#include <cstdint>

#include "bytes/byte_source.h"
#include "frame_exact/frame_exact_plan.h"
#include "frame_exact/picture_reencoder.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// The job for `run`, its occupancy and time code left to the caller. At a
// variable rate, whose pictures carry no vbv_delay, the encoder is held to
// a constant rate below the video's own average, so that the run takes no
// more room than the pictures it stands for. Raises ExactCutError when the
// video cannot be read or the stream's format is not one the encoder takes.
struct RunJob {
  ReencodeJob job;
  bool variable_rate = false;  // the source's
};
RunJob ReencodeJobFor(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                      PictureRun run);

}  // namespace splicery
