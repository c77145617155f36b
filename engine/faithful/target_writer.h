// The faithful write: a whole copy, or a cut whose ends are estimated from
// frame numbers as for a stream of constant bit rate.
#pragma once

#include <cstdint>
#include <memory>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "bytes/file_handle.h"
#include "faithful/cut_request.h"
#include "faithful/source_facts.h"

namespace splicery {

// The offset at which a cut from `start_frame` begins, as a write from there
// logs it in "[INFO] Start Position: ", without writing anything. A frame
// count of 0 raises FloatingPointError.
std::int32_t FindCutStart(const ByteSource& source, const SourceFacts& facts, std::int32_t start_frame,
                          EngineHost& host);

// Writes the frames the request names to the target and closes both files.
// A frame text that is not an integer raises ConversionError and a zero frame
// count FloatingPointError before anything is written; both files stay open then.
EngineStatus WriteCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                      const CutRequest& request, EngineHost& host);

}  // namespace splicery
