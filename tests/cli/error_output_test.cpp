// Where the command line's errors go: the log lines stay on standard output
// as they were, byte for byte, and every error is on standard error too, for
// each command; rip's folder and name template, refused or made good.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_file.h"

namespace splicery {
namespace {

namespace fs = std::filesystem;

bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct MissingSource {
  const char* name;
  std::vector<std::string> args;
  std::string error;
  // A command that logs as the wizard does keeps the line on standard output;
  // one that lists (frames, check...) has its error on standard error only.
  bool logged;
  // A cut list written to {folder}list.txt first.
  std::string list_text = {};
};

void PrintTo(const MissingSource& missing, std::ostream* out) { *out << missing.name; }

class MissingSourceTest : public ::testing::TestWithParam<MissingSource> {};

TEST_P(MissingSourceTest, ErrorIsOnStandardErrorWithExit3) {
  const MissingSource& missing = GetParam();
  TempFolder folder;
  if (!missing.list_text.empty()) {
    const std::string text = WithFolderPaths(missing.list_text, folder);
    folder.Write("list.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::vector<std::string> args;
  for (const std::string& arg : missing.args) args.push_back(WithFolderPaths(arg, folder));

  const CliResult result = RunCli(args, folder);

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  const std::string error = WithFolderPaths(missing.error, folder);
  EXPECT_TRUE(HasLine(result.err, error)) << "standard error:\n" << result.err;
  if (missing.logged) {
    EXPECT_EQ(result.out, error + "\n") << "the log, as it was";
  } else {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(folder.Path("target.mpg"))) << "no target for a source that is not there";
}

const std::string kNoSource = "[ERROR] Error reading source file: {absent}";

INSTANTIATE_TEST_SUITE_P(
    Cli, MissingSourceTest,
    ::testing::Values(
        MissingSource{"Info", {"info", "{absent}"}, kNoSource, true},
        MissingSource{"Convert", {"convert", "{absent}", "{folder}target.mpg"}, kNoSource, true},
        MissingSource{"Cut", {"cut", "{absent}", "{folder}target.mpg", "--start", "5"}, kNoSource, true},
        MissingSource{"ExactCut", {"cut", "{absent}", "{folder}target.mpg", "--exact"}, kNoSource, true},
        MissingSource{"FrameExactCut", {"cut", "{absent}", "{folder}target.mpg", "--frame-exact"}, kNoSource, true},
        MissingSource{"CutKeep", {"cut", "{absent}", "{folder}target.mpg", "--keep", "1-5"}, kNoSource, true},
        MissingSource{"JoinSources", {"join", "{folder}target.mpg", "{absent}", "{absent}"}, kNoSource, true},
        MissingSource{"JoinList",
                      {"join", "{folder}target.mpg", "--list", "{folder}list.txt", "--frame-exact"},
                      kNoSource,
                      true,
                      "absent.mpg\t0\t9\n"},
        MissingSource{"Rip",
                      {"rip", "{folder}absent.cue", "--to", "{folder}"},
                      "[ERROR] No disc image at {folder}absent.cue",
                      true},
        MissingSource{"Frames", {"frames", "{absent}"}, kNoSource, false},
        MissingSource{"Preview", {"preview", "{absent}", "0", "{folder}out.png"}, kNoSource, false},
        MissingSource{"Check", {"check", "{absent}"}, kNoSource, false},
        MissingSource{
            "Tracks", {"tracks", "{folder}absent.cue"}, "[ERROR] No disc image at {folder}absent.cue", false}),
    [](const ::testing::TestParamInfo<MissingSource>& info) { return std::string(info.param.name); });

// The name template may not be empty: refused as bad usage, before anything is made.
TEST(CliRip, EmptyNameTemplateIsRefused) {
  TempFolder folder;
  const std::string made = folder.Path("ripped");
  const CliResult result = RunCli({"rip", folder.Path("disc.cue"), "--to", made, "--name", ""}, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "[ERROR] --name \"\": the name template is empty\n");
  EXPECT_FALSE(fs::exists(made));
}

// A missing folder is made before the images are read; one whose parent is
// missing too is refused, naming it, and nothing is made.
TEST(CliRip, MissingFolderIsMadeOneLevelDeep) {
  TempFolder folder;
  const std::string image = folder.Path("absent.cue");
  const std::string made = folder.Path("ripped");
  const CliResult one_level = RunCli({"rip", image, "--to", made}, folder);
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(one_level.status, 3) << "the image is still missing";
  EXPECT_EQ(one_level.out, "[ERROR] No disc image at " + image + "\n");

  const std::string deeper = folder.Path("missing/ripped");
  const CliResult two_levels = RunCli({"rip", image, "--to", deeper}, folder);
  EXPECT_EQ(two_levels.status, 3);
  const std::string error =
      "[ERROR] Can't make the folder " + deeper + ": there is no folder " + folder.Path("missing") + " to make it in";
  EXPECT_EQ(two_levels.out, error + "\n");
  EXPECT_TRUE(HasLine(two_levels.err, error)) << two_levels.err;
  EXPECT_FALSE(fs::exists(folder.Path("missing")));
}

}  // namespace
}  // namespace splicery
