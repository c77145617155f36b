// Fuzzes the analysis: the input is the source file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mpeg/stream_syntax.h"
#include "recording_host.h"
#include "scratch_files.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

// What a completed analysis found lies inside the source.
void CheckFacts(const SourceFacts& facts) {
  if (facts.FirstPackPos < 0 || facts.FirstPackPos + kPackHeaderSize > facts.SourceSize) {
    fuzz::Violated("the first pack lies outside the source");
  }
  if (facts.SysHeaderPos != -1 &&
      (facts.SysHeaderPos < 0 || facts.SysHeaderPos + kSystemHeaderFixedSize > facts.SourceSize)) {
    fuzz::Violated("the system header lies outside the source");
  }
  if (facts.IsDat && (facts.DatDataStart < 0 || facts.DatDataStart >= facts.SourceSize)) {
    fuzz::Violated("the first sector lies outside the source");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchSource file(std::string_view(reinterpret_cast<const char*>(data), size));
  RecordingHost host;
  // Every run is the first analysis of a fresh program.
  SourceFacts facts;
  std::unique_ptr<ByteSource> source = file.Open();
  try {
    if (AnalyzeSource(source, facts, host) == EngineStatus::Completed) CheckFacts(facts);
  } catch (const PlatformError&) {
    // A zero mux rate: the analysis stops, and the handle closes itself.
  }
  return 0;
}
