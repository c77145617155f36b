#include "clock_check.h"

#include <map>

#include "corpus_sources.h"
#include "external_tools.h"

namespace splicery::corpus {

namespace {

bool Conformant(const std::filesystem::path& file) {
  return RunCommand({CliPath().string(), "verify", file.string()}).exit_status == 0;
}

}  // namespace

std::string ClockFaultsWhereTheSourcesHaveNone(const std::filesystem::path& target,
                                               const std::vector<std::filesystem::path>& sources) {
  std::map<std::filesystem::path, bool> checked;
  for (const std::filesystem::path& source : sources) {
    if (checked.count(source) == 0) checked[source] = Conformant(source);
    if (!checked[source]) return {};
  }
  const CommandResult result = RunCommand({CliPath().string(), "verify", target.string()});
  return result.exit_status == 0 ? std::string() : result.out + result.err;
}

}  // namespace splicery::corpus
