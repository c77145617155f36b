#include "clock_check.h"

#include <algorithm>
#include <map>
#include <memory>

#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "clock/clock_report.h"
#include "clock/stream_verification.h"
#include "corpus_sources.h"
#include "external_tools.h"

namespace splicery::corpus {

namespace {

bool Conformant(const std::filesystem::path& file) {
  return RunCommand({CliPath().string(), "verify", file.string()}).exit_status == 0;
}

// Whether every finding the clock model makes in `file`, those `verify`
// leaves unprinted as well, is of a kind named in `expected`.
bool OnlyExpected(const std::filesystem::path& file, const std::vector<std::string>& expected) {
  const std::unique_ptr<FileSource> source = FileSource::Open(file.string());
  if (!source) return false;
  QuietHost host;
  const ClockReport report = VerifyStream(*source, {false, 0, source->Size()}, host);
  for (std::size_t kind = 0; kind < kClockFaultKinds; ++kind) {
    const std::string name = ClockFaultName(static_cast<ClockFault>(kind));
    if (report.counts[kind] > 0 && std::find(expected.begin(), expected.end(), name) == expected.end()) return false;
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
  if (result.exit_status == 0 || (!expected.empty() && OnlyExpected(target, expected))) return {};
  return result.out + result.err;
}

}  // namespace splicery::corpus
