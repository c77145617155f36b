// The analysis of a source's head: where its sectors and packs lie and what
// its stream headers say.
#pragma once

#include <memory>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "faithful/source_facts.h"

namespace splicery {

// Fills `facts` from the head of the source and logs what it found. A fatal
// outcome closes the source. A zero mux rate raises FloatingPointError; the
// source then stays open.
EngineStatus AnalyzeSource(std::unique_ptr<ByteSource>& source, SourceFacts& facts, EngineHost& host);

}  // namespace splicery
