// The exact cut: from the I picture at or before the first frame asked for
// to the last frame asked for, clean at both ends. It starts with a pack
// holding the stream's headers, then the source's packs from the one with
// the I picture's GOP header; the bytes of pictures and audio frames left
// out become padding inside their packs, so every pack keeps its size.
#pragma once

#include <memory>

#include "bytes/byte_source.h"
#include "bytes/engine_errors.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "bytes/file_handle.h"
#include "faithful/cut_request.h"
#include "faithful/source_facts.h"

namespace splicery {

// Frame numbers that name no cut, or a source an exact cut cannot be made
// from; raised before anything is written, with both files still open.
class ExactCutError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// Writes the pictures the request names (display numbers of the picture
// index) and closes both files. A frame text that is not an integer raises
// ConversionError.
EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, EngineHost& host);

}  // namespace splicery
