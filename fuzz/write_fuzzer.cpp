// Fuzzes a whole write: analysis, then the cut between the start and end
// frame texts that head the input (see write_input.h). Built twice: once for
// the cut as it always was, once for the exact cut on the picture index
// (FUZZ_EXACT_CUT).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "exact/exact_cut.h"
#include "numbers/number_text.h"
#include "recording_host.h"
#include "scratch_files.h"
#include "stream_engine.h"
#include "stream_fixture.h"
#include "temp_file.h"
#include "write_input.h"

namespace {

using namespace splicery;

#ifdef FUZZ_EXACT_CUT
constexpr bool kExactCut = true;
#else
constexpr bool kExactCut = false;
#endif

// A write that completed leaves a closed stream whose length is the count it reported.
void CheckTarget(const std::string& target_path, const RecordingHost& host) {
  const std::vector<std::uint8_t> target = TempFolder::Read(target_path);
  const std::string reported = "[INFO] Wrote " + IntegerText(static_cast<std::int64_t>(target.size())) + " bytes";
  const std::string last = host.writing_log.empty() ? std::string() : host.writing_log.back();
  if (last != reported) {
    fuzz::Violated("the target holds " + std::to_string(target.size()) + " bytes but the log says '" + last + "'");
  }
  if (!fixture::EndsWithEndCode(target)) fuzz::Violated("the target does not end with the end code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::SplitWriteInput(data, size);
  if (!input) return 0;
  const fuzz::ScratchSource file(input->source);
  const std::string target_path = fuzz::ScratchFolder().Path("target.mpg");
  RecordingHost host;
  SourceFacts facts;
  std::unique_ptr<ByteSource> source = file.Open();
  FileHandle target = FileHandle::Create(target_path);
  if (!target.IsOpen()) fuzz::Violated("the target cannot be created: a handle of an earlier run still holds it");
  try {
    if (AnalyzeSource(source, facts, host) == EngineStatus::Completed) {
      CutRequest request{input->start_text, input->end_text, "target.mpg"};
      request.exact = kExactCut;
      const EngineStatus written = kExactCut ? WriteExactCut(source, target, facts, request, host)
                                             : WriteCut(source, target, facts, request, host);
      if (written == EngineStatus::Completed) CheckTarget(target_path, host);
    }
  } catch (const PlatformError&) {
    // A conversion or floating-point error leaves both handles open; they close themselves.
  }
  fuzz::ScratchSource::Remove(target_path);
  return 0;
}
