// splicery-cli beside a window that holds its files: the window's source can
// still be read, but not written; the window's target can be neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bad_sources.h"
#include "bytes/file_handle.h"
#include "cli_process.h"
#include "temp_file.h"

namespace splicery {
namespace {

using fixture::Bytes;

// Opens one file in the test process through FileHandle, keeps it open while splicery-cli runs on
// it as a child, then compares the child's exit status, its last output line and the held file's
// bytes. The cases are rows of a table whose arguments and expected lines carry marks, which
// become real paths once the test has its own temporary folder. Hold picks how the file is opened:
// to read it, or to create it as a target.
enum class Hold { AsSource, AsTarget };

struct HeldFileCase {
  const char* name;
  Hold hold;
  // The command, with {held} for the held file and {other} for a file of its own.
  std::vector<std::string> args;
  int status;
  // The last line of standard output.
  std::string last_line;
};

// Searches from the start again after each replacement, so it ends only if neither path contains
// its own mark.
std::string Filled(std::string text, const std::string& held, const std::string& other) {
  for (const auto& [mark, path] : {std::pair{std::string("{held}"), held}, std::pair{std::string("{other}"), other}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.replace(at, mark.size(), path);
  }
  return text;
}

class HeldFileTest : public ::testing::TestWithParam<HeldFileCase> {};

TEST_P(HeldFileTest, ReadersShareASourceWritersAreRefused) {
  const HeldFileCase& held_case = GetParam();
  TempFolder folder;
  const Bytes original = bad_source::Cuttable();
  const std::string held = folder.Write("held.mpg", original);
  const std::string other = folder.Write("other.mpg", original);
  // Lives to the end of the test body, so the file is still held while the child runs.
  const FileHandle hold =
      held_case.hold == Hold::AsSource ? FileHandle::OpenForReading(held) : FileHandle::Create(held);
  ASSERT_TRUE(hold.IsOpen());
  // Read after the file is opened, so that whatever opening it as a target did to it belongs to
  // the baseline and is not blamed on the child.
  const Bytes before = TempFolder::Read(held);

  std::vector<std::string> args;
  for (const std::string& arg : held_case.args) args.push_back(Filled(arg, held, other));
  const CliResult result = RunCli(args, folder);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, held_case.status) << result.out << result.err;
  ASSERT_FALSE(Lines(result.out).empty()) << result.err;
  EXPECT_EQ(Lines(result.out).back(), Filled(held_case.last_line, held, other));
  EXPECT_EQ(TempFolder::Read(held), before) << "the held file is left as it was";
}

// 39512 is the 17 × 2324 = 39,508 bytes of Cuttable() plus 4.
const HeldFileCase kHeldFileCases[] = {
    {"InfoOnTheWindowsSource", Hold::AsSource, {"info", "{held}"}, 0, "[INFO] Total Frames: 236"},
    {"ConvertFromTheWindowsSource", Hold::AsSource, {"convert", "{held}", "{other}"}, 0, "[INFO] Wrote 39512 bytes"},
    {"ConvertOntoTheWindowsSource",
     Hold::AsSource,
     {"convert", "{other}", "{held}"},
     3,
     "[ERROR] Error writting target file: {held}"},
    {"InfoOnTheWindowsTarget", Hold::AsTarget, {"info", "{held}"}, 3, "[ERROR] Error reading source file: {held}"},
    {"ConvertOntoTheWindowsTarget",
     Hold::AsTarget,
     {"convert", "{other}", "{held}"},
     3,
     "[ERROR] Error writting target file: {held}"},
};

INSTANTIATE_TEST_SUITE_P(Cli, HeldFileTest, ::testing::ValuesIn(kHeldFileCases),
                         [](const ::testing::TestParamInfo<HeldFileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace splicery
