// Faults found by fuzzing and by the command-line bad-input table, each
// pinned by the case that showed it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cut_positions.h"
#include "stream_engine.h"
#include "temp_file.h"

namespace splicery {
namespace {

// A folder opened as a source: its end offset reads as a huge size, so the
// analysis said "[ERROR] SOURCE file is too large!" (status 2) instead of the
// open failing like that of a missing file.
TEST(Regression, FileOpenTakesAFolderAsASource) {
  TempFolder folder;
  EXPECT_FALSE(FileHandle::OpenForReading(folder.Path("")).IsOpen());
}

// /dev/zero opened as a source: its size reads as 0 but its reads never come
// up short, so the analysis scanned zero blocks forever.
TEST(Regression, FileOpenTakesAnEndlessDeviceAsASource) {
  EXPECT_FALSE(FileHandle::OpenForReading("/dev/zero").IsOpen());
}

// A named pipe opened as a source: the open itself waited for a writer.
TEST(Regression, FileOpenWaitsOnAPipe) {
  TempFolder folder;
  const std::string pipe = folder.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(FileHandle::OpenForReading(pipe).IsOpen());
}

// A start frame of -2147483648: the frame before it was taken as -2147483649
// instead of wrapping to 2147483647 as 32-bit frame numbers do, so the
// estimate fell before the first pack and the cut began at the wrong place.
TEST(Regression, TheFrameBeforeTheSmallestStartFrameWraps) {
  SourceFacts facts;
  facts.SourceSize = 1000003;
  facts.TotalFrames = 1000;
  facts.FirstPackPos = 68;
  // (2147483647 / 1000) * 1000003 keeps its low 32 bits, 6441450, aligned down to 4.
  EXPECT_EQ(CutEstimate(facts, -2147483648), 6441448);
  EXPECT_EQ(CutEstimate(facts, -2147483647), 68) << "the frame before -2147483647 does not wrap";

  facts.TotalFrames = -2147483647;  // a tiny mux rate wraps the count itself
  EXPECT_EQ(EndPosition(facts, PlainLayout(), 5), 0) << "the count less 3 wraps to 2147483646";
}

}  // namespace
}  // namespace splicery
