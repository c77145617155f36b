// RGB pictures written as PNG files.
#pragma once

#include <cstdint>
#include <string>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "pictures/picture_decoder.h"

namespace splicery {

// Returns what went wrong; empty when the file was written.
std::string WritePng(const RgbPicture& picture, const std::string& path);

// Decodes the picture of that display number and writes it as PNG; returns
// what went wrong, empty when the file was written.
std::string WritePreview(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::uint32_t number, const std::string& path);

}  // namespace splicery
