// The stream headers a cut needs in front of its first pack.
#pragma once

#include <cstdint>

#include "bytes/engine_host.h"
#include "faithful/source_facts.h"
#include "faithful/source_layout.h"
#include "faithful/source_reader.h"
#include "output/target_output.h"

namespace splicery {

// What one write shares between the writer, the lead-in and the locator.
struct CutContext {
  const SourceFacts& facts;
  SourceLayout layout;
  SourceReader& reader;
  TargetOutput& target;
  EngineHost& host;
};

// Where a cut whose start was estimated at `estimate` begins: the first pack
// from there on that starts an intra-coded picture (a sector start in a DAT
// source).
std::int32_t LocateCutStart(SourceReader& reader, const SourceFacts& facts, const SourceLayout& layout,
                            EngineHost& host, std::int32_t estimate);

// Writes the lead-in a cut from `start_frame` needs and returns the offset at
// which the copy starts.
std::int32_t PrepareCutStart(CutContext& cut, std::int32_t start_frame);

}  // namespace splicery
