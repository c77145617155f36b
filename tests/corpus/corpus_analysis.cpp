#include "corpus_analysis.h"

#include "recording_host.h"

namespace splicery::corpus {

std::optional<SourceFacts> AnalyzeFile(const std::filesystem::path& path) {
  FileHandle source = FileHandle::OpenForReading(path.string());
  if (!source.IsOpen()) return std::nullopt;
  SourceFacts facts;
  RecordingHost host;
  if (AnalyzeSource(source, facts, host) != EngineStatus::Completed) return std::nullopt;
  return facts;
}

}  // namespace splicery::corpus
