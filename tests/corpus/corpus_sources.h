// The table of corpus sources every corpus test runs over, and where the
// corpus and the command-line program are.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace splicery::corpus {

struct CorpusSource {
  std::string name;  // a test-name suffix
  std::string file;  // relative to the corpus folder
  bool is_dat;
};

const std::vector<CorpusSource>& CorpusSources();

std::filesystem::path CorpusPath(const CorpusSource& source);
std::filesystem::path CliPath();

// A folder for the running test's outputs, empty when the test first asks for it.
std::filesystem::path CurrentTestOutputFolder();

// Removes the running test's output folder, unless the test failed, when it stays for a look.
void KeepOutputFolderOnlyOnFailure();

// A copy of the source in the running test's output folder. The engine holds
// the file it reads exclusively, so tests running alongside each hand it their own copy.
std::filesystem::path PrivateCopy(const std::filesystem::path& file);
std::filesystem::path PrivateCopy(const CorpusSource& source);

// Why the corpus tests cannot run here (tools or corpus missing); empty when they can.
std::string CorpusUnavailableReason();

// gtest parameter names.
std::string SourceName(const CorpusSource& source);
void PrintTo(const CorpusSource& source, std::ostream* out);

}  // namespace splicery::corpus
