// One picture of an indexed source, decoded and turned into RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes, top row first
  std::string error;              // empty when the picture is there
};

// Decodes the picture of that display number: from the sequence header in
// force and the group of pictures it needs (the one before too, for a
// B picture shown before its group's first picture in an open group).
RgbPicture DecodePicture(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::uint32_t number);

}  // namespace splicery
