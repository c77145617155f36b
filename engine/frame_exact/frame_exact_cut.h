// The frame-exact cut: the pictures asked for, no more, no fewer. Whole
// groups of pictures inside the range are copied as the exact cut copies
// them; the pictures between each mark and the nearest I picture are
// decoded and encoded again, through the picture module, as closed groups
// that fit the stream's rate and video buffer, in the room the copy's
// padding gives. Audio is copied, never encoded.
#pragma once

#include <memory>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "bytes/file_handle.h"
#include "faithful/cut_request.h"
#include "faithful/source_facts.h"
#include "frame_exact/picture_reencoder.h"
#include "index/picture_index.h"

namespace splicery {

// Writes the pictures the request names (display numbers) and closes both
// files; `index` is the source's, or null to read it here. Raises
// ConversionError and ExactCutError as the exact cut does, and
// ExactCutError when pictures cannot be encoded again.
EngineStatus WriteFrameExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                                const CutRequest& request, const PictureIndex* index, ReencodeFunction reencode,
                                EngineHost& host);

}  // namespace splicery
