// Fuzzes the analysis: the input is the source file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quiet_host.h"
#include "scratch_files.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

// What a completed analysis found lies inside the source.
void CheckFacts() {
  if (Facts.FirstPackPos < 0 || Facts.FirstPackPos + kPackHeaderSize > Facts.SourceSize) {
    fuzz::Violated("the first pack lies outside the source");
  }
  if (Facts.SysHeaderPos != -1 &&
      (Facts.SysHeaderPos < 0 || Facts.SysHeaderPos + kSystemHeaderFixedSize > Facts.SourceSize)) {
    fuzz::Violated("the system header lies outside the source");
  }
  if (Facts.IsDat && (Facts.DatDataStart < 0 || Facts.DatDataStart >= Facts.SourceSize)) {
    fuzz::Violated("the first sector lies outside the source");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchSource file(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::QuietHost host("0", "0");
  // Every run is the first analysis of a fresh program.
  Facts = SourceFacts{};
  const int source = file.Open();
  bool source_open = true;
  try {
    const EngineStatus status = AnalyzeSource(source, host);
    // A fatal outcome closes the source.
    source_open = status == EngineStatus::Completed;
    if (status == EngineStatus::Completed) CheckFacts();
  } catch (const PlatformError&) {
    // A zero mux rate: the handle stays open for the front end to close.
  }
  if (source_open) FileClose(source);
  return 0;
}
