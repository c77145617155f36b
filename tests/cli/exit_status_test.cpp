// splicery-cli's exit statuses that the bad-input table does not show:
// 0 when done, 3 for a source that cannot be opened, 64 for bad usage and
// 130 after a user break (Ctrl-C during the copy).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bad_sources.h"
#include "cli_process.h"
#include "temp_file.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::EndsWithEndCode;

TEST(CliExitStatus, ConvertDoneIs0) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", bad_source::Cuttable());
  const CliResult result = RunCli({"convert", source, folder.Path("target.mpg")}, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  ASSERT_FALSE(Lines(result.out).empty());
  EXPECT_EQ(Lines(result.out).back(), "[INFO] Wrote 39512 bytes");
  EXPECT_EQ(TempFolder::Read(folder.Path("target.mpg")).size(), 39512u);
}

TEST(CliExitStatus, InfoDoneIs0) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", bad_source::Cuttable());
  const CliResult result = RunCli({"info", source}, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  ASSERT_FALSE(Lines(result.out).empty());
  EXPECT_EQ(Lines(result.out).back(), "[INFO] Total Frames: 236");
}

TEST(CliExitStatus, MissingSourceIs3) {
  TempFolder folder;
  const std::string source = folder.Path("absent.dat");
  const CliResult result = RunCli({"convert", source, folder.Path("target.mpg")}, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "[ERROR] Error reading source file: " + source + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("target.mpg"))) << "no target before the source is open";
}

// A write that stops before its first byte leaves no target it created; a
// file that was there stays as it was.
TEST(CliExitStatus, AWriteThatWritesNothingLeavesNoNewTarget) {
  const std::vector<std::vector<std::string>> refused_cuts = {{"--start", "12a"}, {"--exact", "--start", "100000"}};
  for (const std::vector<std::string>& options : refused_cuts) {
    for (const bool existed : {false, true}) {
      SCOPED_TRACE(options[1] + (existed ? ", over a file" : ", a new target"));
      TempFolder folder;
      const std::string source = folder.Write("source.mpg", bad_source::Cuttable());
      const std::string target = existed ? folder.Write("target.mpg", Bytes{'o', 'l', 'd'}) : folder.Path("target.mpg");
      std::vector<std::string> args{"cut", source, target};
      args.insert(args.end(), options.begin(), options.end());
      const CliResult result = RunCli(args, folder);
      ASSERT_TRUE(result.exited);
      EXPECT_EQ(result.status, 3) << result.out << result.err;
      EXPECT_EQ(std::filesystem::exists(target), existed);
      if (existed) EXPECT_EQ(TempFolder::Read(target), (Bytes{'o', 'l', 'd'})) << "a file that was there is kept whole";
    }
  }
}

// Only a regular file is a source: a folder has no bytes to read and a
// device such as /dev/zero never ends, so the analysis would never finish.
class CliNotARegularFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CliNotARegularFileTest, SourceThatIsNotARegularFileCannotBeOpened) {
  TempFolder folder;
  const std::string source = GetParam().empty() ? folder.Path("") : GetParam();
  const CliResult result = RunCli({"info", source}, folder, {}, std::chrono::seconds(20));
  ASSERT_FALSE(result.hung) << "still analysing after 20 s:\n" << result.out;
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "[ERROR] Error reading source file: " + source + "\n");
}

// An empty name stands for a fresh temporary folder.
INSTANTIATE_TEST_SUITE_P(Cli, CliNotARegularFileTest, ::testing::Values(std::string(), std::string("/dev/zero")));

class CliUsageTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliUsageTest, BadUsageIs64WithTheUsageOnStandardError) {
  TempFolder folder;
  const CliResult result = RunCli(GetParam(), folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 64);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err.rfind("Usage:", 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cli, CliUsageTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"trim", "a.dat", "b.mpg"},
                                           std::vector<std::string>{"info"},
                                           std::vector<std::string>{"convert", "a.dat"},
                                           std::vector<std::string>{"convert", "a.dat", "b.mpg", "c.mpg"},
                                           std::vector<std::string>{"cut", "a.dat", "b.mpg", "--start"},
                                           std::vector<std::string>{"info", "a.dat", "--start", "3"}));

// Ctrl-C counts as the break only once the copy has begun; before that it
// would end the program. The source is large (sparse) so that the copy is
// still running when the break arrives.
TEST(CliExitStatus, UserBreakIs130AndTheTargetIsStillClosed) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", bad_source::Cuttable());
  constexpr off_t kSourceSize = off_t{256} << 20;
  ASSERT_EQ(::truncate(source.c_str(), kSourceSize), 0);
  const std::string target = folder.Path("target.mpg");

  CliProcess cli({"convert", source, target}, folder);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!CatchesInterrupt(cli.Pid()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(::kill(cli.Pid(), SIGINT), 0);
  const CliResult result = cli.Wait();

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 130) << result.out << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "[WARN] User break");
  const Bytes written = TempFolder::Read(target);
  EXPECT_EQ(lines.back(), "[INFO] Wrote " + std::to_string(written.size()) + " bytes");
  EXPECT_LT(written.size(), static_cast<std::size_t>(kSourceSize));
  EXPECT_TRUE(EndsWithEndCode(written));
}

}  // namespace
}  // namespace splicery
