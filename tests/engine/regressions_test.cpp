// Faults found by fuzzing and by the command-line bad-input table, each
// pinned by the case that showed it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "stream_engine.h"
#include "temp_file.h"

namespace splicery {
namespace {

// A folder opened as a source: its end offset reads as a huge size, so the
// analysis said "[ERROR] SOURCE file is too large!" (status 2) instead of the
// open failing like that of a missing file.
TEST(Regression, FileOpenTakesAFolderAsASource) {
  TempFolder folder;
  const int handle = FileOpen(folder.Path(""));
  EXPECT_LT(handle, 0);
  FileClose(handle);
}

// /dev/zero opened as a source: its size reads as 0 but its reads never come
// up short, so the analysis scanned zero blocks forever.
TEST(Regression, FileOpenTakesAnEndlessDeviceAsASource) {
  const int handle = FileOpen("/dev/zero");
  EXPECT_LT(handle, 0);
  FileClose(handle);
}

// A named pipe opened as a source: the open itself waited for a writer.
TEST(Regression, FileOpenWaitsOnAPipe) {
  TempFolder folder;
  const std::string pipe = folder.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int handle = FileOpen(pipe);
  EXPECT_LT(handle, 0);
  FileClose(handle);
}

}  // namespace
}  // namespace splicery
