// Runs the engine on byte fixtures written to temporary files.
#pragma once

#include <string>
#include <vector>

#include "bytes/file_source.h"
#include "recording_host.h"
#include "stream_engine.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery {

// A source file opened as the wizard opens it, with a target created beside
// it and the facts of a fresh run.
struct EngineRun {
  TempFolder folder;
  RecordingHost host;
  SourceFacts facts;
  std::string source_path;
  std::string target_path;
  std::unique_ptr<ByteSource> source;
  FileHandle target;

  explicit EngineRun(const fixture::Bytes& source_bytes)
      : source_path(folder.Write("source.dat", source_bytes)),
        target_path(folder.Path("target.mpg")),
        source(FileSource::Open(source_path)),
        target(FileHandle::Create(target_path)) {}

  EngineStatus Analyze() { return AnalyzeSource(source, facts, host); }

  EngineStatus Write(const std::string& start_text, const std::string& end_text) {
    return WriteCut(source, target, facts, CutRequest{start_text, end_text, "target.mpg"}, host);
  }

  // The whole source: from frame 0 to the frame count the analysis found.
  EngineStatus WriteWhole() { return Write("0", std::to_string(facts.TotalFrames)); }

  fixture::Bytes Target() const { return TempFolder::Read(target_path); }
};

}  // namespace splicery
