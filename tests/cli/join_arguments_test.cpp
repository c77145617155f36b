// join and cut by ranges, refused before anything is written: bad range
// texts and options that exclude each other (64, with the usage), and cut
// lists that cannot be read (3), each with its line on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_file.h"

namespace splicery {
namespace {

// Runs join and cut with arguments they must refuse, and checks the exit status, the first line of
// standard error and that no file was made or changed. Two tables feed two parameterised tests:
// one for refusals where the target must not appear, one for targets that are also inputs and must
// keep their bytes. Both pass arguments and expected lines through WithFolderPaths, because the
// folder is known only when a test runs. A separate test covers the size limit of a cut list.
struct Refused {
  // Also the suffix of the test's name, so it has to be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  // "{folder}" stands for the test's folder, "{target}" for the target and
  // "{list}" for the cut list's path.
  std::vector<std::string> args;
  // Written to {list} when given.
  std::optional<std::string> list_text;
  // 64 also switches on the check that the usage is printed; 3 does not.
  int status;
  // Compared whole, after its marks are replaced. It is "Usage:" where the refusal has no message
  // of its own and the usage comes first.
  std::string first_error_line;
};

class JoinRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(JoinRefusalTest, RefusesBeforeTheTargetIsCreated) {
  const Refused& refused = GetParam();
  TempFolder folder;
  if (refused.list_text) {
    // The name has to match what WithFolderPaths puts in for {list}. Without a list text no file
    // is written.
    folder.Write("cuts.txt", std::vector<std::uint8_t>(refused.list_text->begin(), refused.list_text->end()));
  }
  std::vector<std::string> args;
  // The tables write {folder} straight before a file name, so they rely on folder.Path("") ending
  // in a separator.
  for (const std::string& arg : refused.args) args.push_back(WithFolderPaths(arg, folder));

  const CliResult result = RunCli(args, folder);

  // Stops here if a signal ended the run, as status would then still be -1 and say nothing.
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  // The a.mpg named by many cases is not created here, so a 64 also shows that the arguments are
  // judged before a missing source is reported, which would give 3.
  EXPECT_EQ(result.status, refused.status) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  const std::vector<std::string> lines = Lines(result.err);
  // front() on an empty vector is undefined, so this has to stop the test.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), WithFolderPaths(refused.first_error_line, folder));
  if (refused.status == 64) {
    // Searched for anywhere, since an error line may stand before it.
    EXPECT_NE(result.err.find("Usage:\n"), std::string::npos) << "the usage follows";
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("target.mpg")));
}

// A target that is a file the join reads: refused before anything is written,
// the file as it was.
struct ReadTarget {
  const char* name;
  std::vector<std::string> args;
  const char* kept;  // the file named as the target
  std::string error_line;
};

class JoinReadTargetTest : public ::testing::TestWithParam<ReadTarget> {};

TEST_P(JoinReadTargetTest, IsRefusedAndKept) {
  const ReadTarget& refused = GetParam();
  TempFolder folder;
  // The list names a.mpg without a folder, while the SourceOfTheList case gives the target as
  // {folder}a.mpg. The refusal therefore needs the name to be resolved against the list's folder,
  // not the working directory, which RunCli leaves alone.
  const std::string list = "a.mpg\t0\t30\n";
  folder.Write("cuts.txt", std::vector<std::uint8_t>(list.begin(), list.end()));
  // One repeated byte holds no start code; the expected errors concern the paths, not the
  // contents.
  folder.Write("a.mpg", std::vector<std::uint8_t>(5000, 0x5A));
  // Taken before the run, so the comparison at the end shows a truncated or rewritten file.
  const std::vector<std::uint8_t> before = TempFolder::Read(folder.Path(refused.kept));
  std::vector<std::string> args;
  for (const std::string& arg : refused.args) args.push_back(WithFolderPaths(arg, folder));

  const CliResult result = RunCli(args, folder);

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  // 3 and not 64: the command line is well formed, and it is the files it names that clash.
  EXPECT_EQ(result.status, 3) << result.err;
  const std::vector<std::string> lines = Lines(result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), WithFolderPaths(refused.error_line, folder));
  EXPECT_EQ(TempFolder::Read(folder.Path(refused.kept)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, JoinReadTargetTest,
    ::testing::Values(ReadTarget{"CutList",
                                 {"join", "{list}", "--list", "{list}"},
                                 "cuts.txt",
                                 "[ERROR] The target {list} is the cut list this command reads: choose another target"},
                      ReadTarget{
                          "SourceOfTheList",
                          {"join", "{folder}a.mpg", "--list", "{list}"},
                          "a.mpg",
                          "[ERROR] The target {folder}a.mpg is a source this command reads: choose another target"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shared tail of the range errors. The cases wrap their own part in std::string because two
// char pointers cannot be added.
const char* kBadRange = ": a range is N-M, picture numbers with N not after M";

INSTANTIATE_TEST_SUITE_P(
    Cli, JoinRefusalTest,
    ::testing::Values(
        Refused{"KeepBackwards",
                {"cut", "{folder}a.mpg", "{target}", "--keep", "10-5"},
                {},
                64,
                std::string("[ERROR] --keep 10-5") + kBadRange},
        Refused{"RemoveNotARange",
                {"cut", "{folder}a.mpg", "{target}", "--remove", "0-1", "--remove", "12"},
                {},
                64,
                std::string("[ERROR] --remove 12") + kBadRange},
        Refused{"KeepWithSpaces",
                {"cut", "{folder}a.mpg", "{target}", "--keep", "1 - 5"},
                {},
                64,
                std::string("[ERROR] --keep 1 - 5") + kBadRange},
        Refused{"KeepAndRemove",
                {"cut", "{folder}a.mpg", "{target}", "--keep", "0-9", "--remove", "3-4"},
                {},
                64,
                "[ERROR] --keep and --remove can't be mixed"},
        Refused{"KeepAndStart",
                {"cut", "{folder}a.mpg", "{target}", "--keep", "0-9", "--start", "3"},
                {},
                64,
                "[ERROR] --keep and --remove can't be mixed with --start, --end or --exact"},
        Refused{"RemoveAndExact",
                {"cut", "{folder}a.mpg", "{target}", "--exact", "--remove", "0-9"},
                {},
                64,
                "[ERROR] --keep and --remove can't be mixed with --start, --end or --exact"},
        Refused{"ExactAndFrameExact",
                {"cut", "{folder}a.mpg", "{target}", "--start", "3", "--exact", "--frame-exact"},
                {},
                64,
                "[ERROR] --exact and --frame-exact can't be mixed"},
        Refused{"KeepWithoutTarget", {"cut", "{folder}a.mpg", "--keep", "0-9"}, {}, 64, "Usage:"},
        Refused{"TrimOverlapOnCut",
                {"cut", "{folder}a.mpg", "{target}", "--keep", "0-9", "--trim-overlap"},
                {},
                64,
                "Usage:"},
        Refused{"JoinWithoutSource", {"join", "{target}"}, {}, 64, "Usage:"},
        Refused{
            "JoinListAndSources", {"join", "{target}", "--list", "{list}", "{folder}a.mpg"}, "a\t0\n", 64, "Usage:"},
        Refused{"JoinListWithoutValue",
                {"join", "{target}", "{folder}a.mpg", "--list"},
                {},
                64,
                "[ERROR] --list: not an option of join, or its value is missing"},
        Refused{"JoinWithTrackOption",
                {"join", "{target}", "{folder}a.cue", "--track", "2"},
                {},
                64,
                "[ERROR] --track: not an option of join, or its value is missing"},
        Refused{"JoinTrackZero",
                {"join", "{target}", "{folder}a.mpg", "{folder}disc.cue#0"},
                {},
                64,
                "[ERROR] \"{folder}disc.cue#0\" names a track no disc has: tracks are 1 to 99"},
        Refused{"JoinTrackWithoutImage",
                {"join", "{target}", "#2"},
                {},
                64,
                "[ERROR] \"#2\" names a track but no disc image"},
        Refused{"BadCutListLine",
                {"join", "{target}", "--list", "{list}"},
                "# two cuts\na.mpg\t0\t10\nb.mpg\tx\t1\n",
                3,
                "[ERROR] Cut list line 3: \"x\" is neither a picture number nor a time (h:mm:ss.mmm)"},
        Refused{"CutListLineWithTrimOverlap",
                {"join", "{target}", "--trim-overlap", "--list", "{list}"},
                "a.mpg\t10\t0\n",
                3,
                "[ERROR] Cut list line 1: FIRST \"10\" is after LAST \"0\""},
        Refused{"EmptyCutList",
                {"join", "{target}", "--list", "{list}"},
                "\n# nothing\n",
                3,
                "[ERROR] Cut list: no segment"},
        Refused{"MissingCutList",
                {"join", "{target}", "--list", "{folder}absent.txt"},
                {},
                3,
                "[ERROR] Can't read the cut list {folder}absent.txt: No such file or directory"},
        Refused{"CutListIsAFolder",
                {"join", "{target}", "--list", "{folder}"},
                {},
                3,
                "[ERROR] Can't read the cut list {folder}: Is a directory"}),
    [](const auto& info) { return info.param.name; });

// A list larger than any that is typed is refused unread; sparse, so the
// test writes nothing.
TEST(CliJoin, RefusesACutListOver16MiB) {
  TempFolder folder;
  // Creates the file empty first, because truncate() works only on a file that exists.
  const std::string list = folder.Write("cuts.txt", {});
  // Extends it to 16,777,217 bytes, one more than 16 MiB, so the test sits right at the limit.
  ASSERT_EQ(::truncate(list.c_str(), (off_t{16} << 20) + 1), 0);
  const CliResult result = RunCli({"join", folder.Path("target.mpg"), "--list", list}, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3);
  // Compares all of standard error, so this also shows that no usage follows.
  EXPECT_EQ(result.err, "[ERROR] Can't read the cut list " + list + ": larger than 16 MiB\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("target.mpg")));
}

}  // namespace
}  // namespace splicery
