// The entry point of the picture module: FFmpeg's libraries are loaded only
// by the one command that decodes, so that a conversion neither starts them
// nor holds their memory.
#pragma once

#include <cstdint>
#include <string>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

inline constexpr const char* kPictureModuleName = "splicery-pictures.so";
inline constexpr const char* kWritePreviewSymbol = "splicery_write_preview";
// A FindOverlapFunction (join/overlap.h).
inline constexpr const char* kFindOverlapSymbol = "splicery_find_overlap";
// A ReencodeFunction (frame_exact/picture_reencoder.h).
inline constexpr const char* kReencodeSymbol = "splicery_reencode";

// Writes picture `number` as PNG to `path`; on failure puts why into `failure`.
using WritePreviewFunction = bool (*)(const ByteSource& source, const StreamGeometry& geometry,
                                      const PictureIndex& index, std::uint32_t number, const char* path,
                                      std::string& failure);

}  // namespace splicery
