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

// The job for `run`, its occupancy and time code left to the caller. Raises
// ExactCutError when the video cannot be read or the stream's format is not
// one the encoder takes.
ReencodeJob ReencodeJobFor(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                           PictureRun run);

}  // namespace splicery
