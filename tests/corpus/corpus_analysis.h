// The engine's analysis of a corpus source, without a log.
#pragma once

#include <filesystem>
#include <optional>

#include "stream_engine.h"

namespace splicery::corpus {

// The facts the analysis found; empty when it did not complete.
std::optional<SourceFacts> AnalyzeFile(const std::filesystem::path& path);

}  // namespace splicery::corpus
