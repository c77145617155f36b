// Fuzzes a whole write: analysis, then the cut between the start and end
// frame texts that head the input (see write_input.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "quiet_host.h"
#include "scratch_files.h"
#include "stream_engine.h"
#include "temp_file.h"
#include "write_input.h"

namespace {

using namespace splicery;

// A write that completed leaves a closed stream whose length is the count it reported.
void CheckTarget(const std::string& target_path, const fuzz::QuietHost& host) {
  const std::vector<std::uint8_t> target = TempFolder::Read(target_path);
  const std::string reported = "[INFO] Wrote " + IntegerText(static_cast<std::int64_t>(target.size())) + " bytes";
  if (host.LastWritingLine() != reported) {
    fuzz::Violated("the target holds " + std::to_string(target.size()) + " bytes but the log says '" +
                   host.LastWritingLine() + "'");
  }
  if (target.size() < kEndCodeBytes.size() ||
      !std::equal(kEndCodeBytes.begin(), kEndCodeBytes.end(), target.end() - kEndCodeBytes.size())) {
    fuzz::Violated("the target does not end with the end code");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::SplitWriteInput(data, size);
  if (!input) return 0;

  const fuzz::ScratchSource file(input->source);
  const std::string target_path = fuzz::ScratchFolder().Path("target.mpg");
  fuzz::QuietHost host(input->start_text, input->end_text);
  Facts = SourceFacts{};
  const int source = file.Open();
  const int target = FileCreate(target_path);
  if (target < 0) fuzz::Violated("the target cannot be created: a handle of an earlier run still holds it");

  bool handles_open = true;
  try {
    const EngineStatus analysed = AnalyzeSource(source, host);
    if (analysed != EngineStatus::Completed) {
      // The analysis closed the source; the target is the front end's to close.
      FileClose(target);
      handles_open = false;
    } else {
      const EngineStatus written = WriteCut(source, target, host);
      handles_open = false;  // the writer closes both
      if (written == EngineStatus::Completed) CheckTarget(target_path, host);
    }
  } catch (const PlatformError&) {
    // A conversion or floating-point error leaves both handles open.
  }
  if (handles_open) {
    FileClose(source);
    FileClose(target);
  }
  fuzz::ScratchSource::Remove(target_path);
  return 0;
}
