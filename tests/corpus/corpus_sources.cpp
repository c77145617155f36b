/*
 * Fixes which material the corpus tests run on and gives the running test a folder of its own for
 * private copies and outputs. The folder's path is worked out from gtest's current test at each
 * call, so the functions that use it have to be called while a test runs. CurrentTestOutputFolder
 * empties and creates the folder, PrivateCopy fills it, and KeepOutputFolderOnlyOnFailure deletes
 * it once the test's result is known.
 */
#include "corpus_sources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "external_tools.h"

namespace splicery::corpus {

const std::vector<CorpusSource>& CorpusSources() {
  static const std::vector<CorpusSource> sources = {
      {"NtscDat", "MPEGAV/AVSEQ01.DAT", true},
      {"PalDat", "MPEGAV/AVSEQ02.DAT", true},
      {"NtscVcd", "ntsc-vcd.mpg", false},
      {"PalVcd", "pal-vcd.mpg", false},
      {"Film", "film.mpg", false},
  };
  return sources;
}

std::filesystem::path CorpusPath(const CorpusSource& source) {
  return std::filesystem::path(SPLICERY_CORPUS_DIR) / source.file;
}

std::filesystem::path CliPath() { return SPLICERY_CLI; }

namespace {

std::filesystem::path OutputFolderPath() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterized tests carry slashes in their names, which would make nested folders:
  // Ranges/CorpusCut becomes Ranges.CorpusCut.
  std::replace(name.begin(), name.end(), '/', '.');
  // Each build's own, so that builds sharing the material never share outputs.
  return std::filesystem::path(SPLICERY_TEST_OUTPUT_DIR) / name;
}

}  // namespace

void KeepOutputFolderOnlyOnFailure() {
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(OutputFolderPath());
}

// Emptied the first time a test asks for it, so that what an earlier run left
// there is gone but what this test put there stays.
std::filesystem::path CurrentTestOutputFolder() {
  static std::filesystem::path emptied;
  const std::filesystem::path folder = OutputFolderPath();
  if (folder != emptied) {
    std::filesystem::remove_all(folder);
    emptied = folder;
  }
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path PrivateCopy(const std::filesystem::path& file) {
  const std::filesystem::path copy = CurrentTestOutputFolder() / file.filename();
  // A second copy under the same file name within one test replaces the first instead of throwing.
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

std::filesystem::path PrivateCopy(const CorpusSource& source) { return PrivateCopy(CorpusPath(source)); }

// Checks the tools first, then the files, and names only the first thing it finds missing.
std::string CorpusUnavailableReason() {
  for (const char* tool : {"ffmpeg", "ffprobe", "vcdimager"}) {
    if (!ToolAvailable(tool)) return std::string(tool) + " is not installed";
  }
  for (const CorpusSource& source : CorpusSources()) {
    if (!std::filesystem::exists(CorpusPath(source))) {
      return "no corpus at " + std::string(SPLICERY_CORPUS_DIR) + " (made by the corpus.make test)";
    }
  }
  return {};
}

std::string SourceName(const CorpusSource& source) { return source.name; }

void PrintTo(const CorpusSource& source, std::ostream* out) { *out << source.name; }

}  // namespace splicery::corpus
