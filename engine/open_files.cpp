#include "stream_engine.h"

namespace splicery {

std::optional<OpenFiles> OpenSourceAndTarget(const std::string& source_path,
                                             const std::optional<std::string>& target_path, EngineHost& host) {
  OpenFiles files{FileHandle::OpenForReading(source_path), {}};
  if (!files.source.IsOpen()) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] Error reading source file: " + source_path);
    return std::nullopt;
  }
  if (target_path) {
    files.target = FileHandle::Create(*target_path);
    if (!files.target.IsOpen()) {
      host.AppendLogLine(LogKind::Analysis, "[ERROR] Error writting target file: " + *target_path);
      return std::nullopt;
    }
  }
  return files;
}

}  // namespace splicery
