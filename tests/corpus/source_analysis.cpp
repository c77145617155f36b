/*
 * Runs the engine's AnalyzeSource on one file with a host that drops all output and never requests
 * a break, then returns a copy of the shared Facts.
 */
#include "source_analysis.h"

namespace splicery::corpus {

namespace {

class SilentHost : public EngineHost {
 public:
  void AppendLogLine(LogKind, const std::string&) override {}
  std::string StartFrameText() override { return "0"; }
  std::string EndFrameText() override { return "0"; }
  std::string TargetFileName() override { return {}; }
  void SetProgress(int) override {}
  void FocusBreakControl() override {}
  int TakeBreakRequests() override { return 0; }
};

}  // namespace

std::optional<SourceFacts> AnalyzeFile(const std::filesystem::path& path) {
  // Facts outlives the call, so without this reset values from an earlier file could remain in it.
  Facts = SourceFacts{};
  SilentHost host;
  const int handle = FileOpen(path.string());
  if (handle < 0) return std::nullopt;
  const EngineStatus status = AnalyzeSource(handle, host);
  if (status != EngineStatus::Completed) return std::nullopt;
  FileClose(handle);
  return Facts;
}

}  // namespace splicery::corpus
