// The luma thumbnails of a run of pictures of an indexed source, decoded in
// one pass from the group of pictures before the run to its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "pictures/luma_thumbnail.h"

namespace splicery {

// One thumbnail for each of pictures `first` to `last` (display numbers), in
// display order; none for a picture the decoder did not give, as a leading
// B picture whose reference lies before the stream's start. On a failure,
// an empty list and why in `failure`; a raised `stop` ends the decoding as a
// failure, at the next picture.
Thumbnails ThumbnailsOfPictures(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                                std::uint32_t first, std::uint32_t last, std::string& failure,
                                const std::atomic<bool>* stop = nullptr);

}  // namespace splicery
