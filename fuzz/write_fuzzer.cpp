// Fuzzes a whole write: analysis, then the cut between the start and end
// frame texts that head the input (see write_input.h). Built three times:
// for the cut as it always was, for the exact cut on the picture index
// (FUZZ_EXACT_CUT), and for the frame-exact cut, which encodes pictures
// again through the picture module (FUZZ_FRAME_EXACT_CUT).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "exact/exact_cut.h"
#include "numbers/number_text.h"
#ifdef FUZZ_FRAME_EXACT_CUT
#include "pictures/group_reencoder.h"
#endif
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

#ifdef FUZZ_FRAME_EXACT_CUT
constexpr ReencodeFunction kReencode = &ReencodeGroup;
#else
constexpr ReencodeFunction kReencode = nullptr;
#endif

EngineStatus Write(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                   CutRequest request, RecordingHost& host) {
  if (kReencode != nullptr) {
    request.frame_exact = true;
    return WriteFrameExactCut(source, target, facts, request, nullptr, kReencode, host);
  }
  request.exact = kExactCut;
  return kExactCut ? WriteExactCut(source, target, facts, request, host)
                   : WriteCut(source, target, facts, request, host);
}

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
      const EngineStatus written =
          Write(source, target, facts, CutRequest{input->start_text, input->end_text, "target.mpg"}, host);
      if (written == EngineStatus::Completed) CheckTarget(target_path, host);
    }
  } catch (const PlatformError&) {
    // A conversion or floating-point error leaves both handles open; they close themselves.
  }
  fuzz::ScratchSource::Remove(target_path);
  return 0;
}
