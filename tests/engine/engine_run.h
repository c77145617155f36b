// Runs the engine on byte fixtures written to temporary files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "recording_host.h"
#include "stream_engine.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery {

inline bool IsOpen(int handle) { return handle >= 0 && ::fcntl(handle, F_GETFD) != -1; }

// A source file opened as the wizard opens it, with a target created beside it.
struct EngineRun {
  TempFolder folder;
  RecordingHost host;
  std::string source_path;
  std::string target_path;
  int source = kNoHandle;
  int target = kNoHandle;

  explicit EngineRun(const fixture::Bytes& source_bytes) {
    Facts = SourceFacts{};
    source_path = folder.Write("source.dat", source_bytes);
    target_path = folder.Path("target.mpg");
    source = FileOpen(source_path);
    target = FileCreate(target_path);
  }
  ~EngineRun() {
    if (IsOpen(source)) FileClose(source);
    if (IsOpen(target)) FileClose(target);
  }

  EngineStatus Analyze() { return AnalyzeSource(source, host); }

  EngineStatus Write(const std::string& start_text, const std::string& end_text) {
    host.start_text = start_text;
    host.end_text = end_text;
    return WriteCut(source, target, host);
  }

  fixture::Bytes Target() const { return TempFolder::Read(target_path); }
};

inline fixture::Bytes EndCode() { return {kEndCodeBytes.begin(), kEndCodeBytes.end()}; }

}  // namespace splicery
