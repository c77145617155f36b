// The stream engine as its front ends see it: open a source and a target,
// analyse the source, and write a whole copy or a cut of it. A front end
// keeps the facts of the last analysis and the open files between the steps;
// the engine closes the files where a step ends with them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "byte_source.h"
#include "cut_request.h"
#include "engine_errors.h"
#include "engine_host.h"
#include "engine_status.h"
#include "file_handle.h"
#include "source_facts.h"

namespace splicery {

// A DAT or MPEG file, or a track of a Video CD image (a CUE sheet or a TOC
// file), which reads as the disc's DAT file for that track.
struct SourceChoice {
  std::string path;
  std::optional<int> track;
};

// The source is closed by resetting it.
struct OpenFiles {
  std::unique_ptr<ByteSource> source;
  FileHandle target;
};

// Opens the source for reading and, when a target is named, creates it; both
// are held exclusively (an image's track holds the image and its data file).
// On failure logs why to the analysis log and holds neither.
std::optional<OpenFiles> OpenSourceAndTarget(const SourceChoice& choice, const std::optional<std::string>& target_path,
                                             EngineHost& host);

// Fills `facts` from the head of the source and logs what it found. A fatal
// outcome closes the source. A zero mux rate raises FloatingPointError; the
// source then stays open.
EngineStatus AnalyzeSource(std::unique_ptr<ByteSource>& source, SourceFacts& facts, EngineHost& host);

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
