// The TOC copy libcdio reads instead of moving the working folder: relative
// data file names become full ones from the TOC's folder, nothing else changes.
#include "disc/toc_full_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "temp_file.h"
#include "whole_file.h"

namespace splicery {
namespace {

TEST(TocFullPathsTest, MakesRelativeDataFileNamesFullAndLeavesTheRest) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"DATAFILE \"disc_01.img\" 00:04:00\n", "DATAFILE \"/discs/a/disc_01.img\" 00:04:00\n"},
      {"  FILE \"sub/track.bin\" 0 00:02:00\n", "  FILE \"/discs/a/sub/track.bin\" 0 00:02:00\n"},
      {"DATAFILE\t\"name with spaces.img\"\n", "DATAFILE\t\"/discs/a/name with spaces.img\"\n"},
      {"DATAFILE \"/elsewhere/disc.img\"\n", "DATAFILE \"/elsewhere/disc.img\"\n"},
      // cdrdao's name for standard input, a comment and words that only contain a keyword.
      {"DATAFILE \"-\"\n", "DATAFILE \"-\"\n"},
      {"// DATAFILE \"old.img\"\nDATAFILE \"new.img\"\n", "// DATAFILE \"old.img\"\nDATAFILE \"/discs/a/new.img\"\n"},
      {"TITLE \"MYFILE \\\"x\\\"\"\n", "TITLE \"MYFILE \\\"x\\\"\"\n"},
      {"DATAFILE missing_quotes.img\n", "DATAFILE missing_quotes.img\n"},
      {"DATAFILE \"unclosed.img\n", "DATAFILE \"unclosed.img\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TocTextWithFullPaths(c.text, "/discs/a"), c.expected) << c.text;
}

TEST(TocFullPathsTest, TheCopyLastsAsLongAsItsHolder) {
  const TempFolder folder;
  const std::string toc = folder.Path("disc.toc");
  std::ofstream(toc) << "CD_ROM_XA\nTRACK MODE2_RAW\nDATAFILE \"disc.bin\" 00:04:00\n";
  std::string copy_path;
  {
    const TocFullPaths copy(toc);
    copy_path = copy.Path();
    ASSERT_FALSE(copy_path.empty());
    const std::string text = ReadWholeFile(copy_path);
    EXPECT_EQ(text, "CD_ROM_XA\nTRACK MODE2_RAW\nDATAFILE \"" + folder.Path("disc.bin") + "\" 00:04:00\n");
  }
  EXPECT_FALSE(std::filesystem::exists(copy_path));
  EXPECT_TRUE(TocFullPaths(folder.Path("absent.toc")).Path().empty());
}

}  // namespace
}  // namespace splicery
