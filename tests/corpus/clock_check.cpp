#include "clock_check.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "corpus_sources.h"
#include "external_tools.h"

namespace splicery::corpus {

namespace {

bool Conformant(const std::filesystem::path& file) {
  return RunCommand({CliPath().string(), "verify", file.string()}).exit_status == 0;
}

// Whether every finding `verify` printed is one of `expected`.
bool OnlyExpected(const std::string& out, const std::vector<std::string>& expected) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[WARN] ", 0) != 0) continue;
    const std::string finding = line.substr(7);
    if (std::none_of(expected.begin(), expected.end(),
                     [&](const std::string& name) { return finding.rfind(name, 0) == 0; })) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ClockFaultsWhereTheSourcesHaveNone(const std::filesystem::path& target,
                                               const std::vector<std::filesystem::path>& sources,
                                               const std::vector<std::string>& expected) {
  std::map<std::filesystem::path, bool> checked;
  for (const std::filesystem::path& source : sources) {
    if (checked.count(source) == 0) checked[source] = Conformant(source);
    if (!checked[source]) return {};
  }
  const CommandResult result = RunCommand({CliPath().string(), "verify", target.string()});
  if (result.exit_status == 0 || (!expected.empty() && OnlyExpected(result.out, expected))) return {};
  return result.out + result.err;
}

}  // namespace splicery::corpus
