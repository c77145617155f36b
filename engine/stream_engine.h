// The stream engine as its front ends see it: open a source and a target,
// analyse the source, and write a whole copy or a cut of it. A front end
// keeps the facts of the last analysis and the open files between the steps;
// the engine closes the files where a step ends with them.
#pragma once

#include <optional>
#include <string>

#include "cut_request.h"
#include "engine_errors.h"
#include "engine_host.h"
#include "engine_status.h"
#include "file_handle.h"
#include "source_facts.h"

namespace splicery {

struct OpenFiles {
  FileHandle source;
  FileHandle target;
};

// Opens the source for reading and, when a target is named, creates it; both
// are held exclusively. On failure logs why to the analysis log and holds
// neither.
std::optional<OpenFiles> OpenSourceAndTarget(const std::string& source_path,
                                             const std::optional<std::string>& target_path, EngineHost& host);

// Fills `facts` from the head of the source and logs what it found. A fatal
// outcome closes the source. A zero mux rate raises FloatingPointError; the
// source then stays open.
EngineStatus AnalyzeSource(FileHandle& source, SourceFacts& facts, EngineHost& host);

// Writes the frames the request names to the target and closes both files.
// A frame text that is not an integer raises ConversionError and a zero frame
// count FloatingPointError before anything is written; both files stay open then.
EngineStatus WriteCut(FileHandle& source, FileHandle& target, const SourceFacts& facts, const CutRequest& request,
                      EngineHost& host);

}  // namespace splicery
