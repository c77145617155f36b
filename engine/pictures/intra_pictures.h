// Small pictures of the I pictures of a run of groups, for a strip of them
// along a source: each I picture decoded without the pictures between, as
// it needs no other, and scaled down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "pictures/picture_decoder.h"

namespace splicery {

// Takes one scaled I picture by its display number; false stops the decoding.
using ScaledPictureSink = std::function<bool(std::uint32_t number, RgbPicture picture)>;

// The width of a picture of `width` x `height` scaled to `to_height` rows, its shape kept.
int ScaledWidth(int width, int height, int to_height);

// Hands `take` each I picture of groups `first_gop` to `last_gop` (places in
// the index's list) in coded order, scaled to `to_height` rows. False, with
// why in `failure`, when the decoding fails or the video does not match the
// index; pictures handed before stay good.
bool DecodeIntraPictures(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::size_t first_gop, std::size_t last_gop, int to_height, const ScaledPictureSink& take,
                         std::string& failure);

}  // namespace splicery
