#include "clock_check.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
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

// Whether `verify` finds a source conformant. Sources are made once and
// read by many tests, each in a process of its own: the answer is kept in
// the build's test outputs, by the file's path, size and time.
bool Conformant(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  const auto time = std::filesystem::last_write_time(file, error).time_since_epoch().count();
  const std::string key =
      std::filesystem::absolute(file).string() + "\n" + std::to_string(size) + "\n" + std::to_string(time);
  const std::filesystem::path kept = std::filesystem::path(SPLICERY_TEST_OUTPUT_DIR) / "verified-sources" /
                                     (std::to_string(std::hash<std::string>{}(key)) + ".txt");
  if (std::ifstream in(kept); in) {
    std::string kept_key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kept_key.size() > 2 && kept_key.compare(2, std::string::npos, key) == 0) return kept_key[0] == '1';
  }
  const bool conformant = RunCommand({CliPath().string(), "verify", file.string()}).exit_status == 0;
  std::filesystem::create_directories(kept.parent_path(), error);
  // Written whole under another name first, so that a test running beside this one never reads half of it.
  const std::filesystem::path part = kept.string() + "." + std::to_string(::getpid());
  std::ofstream(part) << (conformant ? '1' : '0') << '\n' << key;
  std::filesystem::rename(part, kept, error);
  return conformant;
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
