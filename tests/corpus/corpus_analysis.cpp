/*
 * Runs the engine's analysis over one file and returns its facts only when the run ends as
 * Completed; a file that does not open gives nullopt too.
 */
#include "corpus_analysis.h"

#include "bytes/file_source.h"
#include "recording_host.h"

namespace splicery::corpus {

std::optional<SourceFacts> AnalyzeFile(const std::filesystem::path& path) {
  std::unique_ptr<ByteSource> source = FileSource::Open(path.string());
  if (!source) return std::nullopt;
  SourceFacts facts;
  RecordingHost host;
  if (AnalyzeSource(source, facts, host) != EngineStatus::Completed) return std::nullopt;
  return facts;
}

}  // namespace splicery::corpus
