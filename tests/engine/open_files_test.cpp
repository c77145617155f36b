#include "open_files.h"

#include <gtest/gtest.h>

#include "bytes/quiet_host.h"
#include "output/target_output.h"
#include "temp_file.h"

namespace splicery {
namespace {

const std::vector<std::uint8_t> kOldBytes = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
const std::vector<std::uint8_t> kNewBytes = {1, 2, 3};

struct ExistingTargetCase {
  const char* name;
  ExistingTarget existing;
  std::vector<std::uint8_t> while_held;
};

class ExistingTargetTest : public testing::TestWithParam<ExistingTargetCase> {};

// The command line empties a file it is to replace at once; the window holds
// it whole until the write begins, and the write replaces it all the same.
TEST_P(ExistingTargetTest, IsReplacedByTheWriteEitherWay) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", {0, 0, 1, 0xba});
  const std::string target = folder.Write("target.mpg", kOldBytes);
  QuietHost host;
  std::optional<OpenFiles> files = OpenSourceAndTarget({source, std::nullopt}, target, host, GetParam().existing);
  ASSERT_TRUE(files);
  EXPECT_EQ(TempFolder::Read(target), GetParam().while_held);
  EXPECT_FALSE(FileHandle::Create(target).IsOpen()) << "held alone either way";

  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(files->target.Descriptor());
  ASSERT_TRUE(output);
  output->Write(kNewBytes);
  output->Flush();
  EXPECT_FALSE(output->Failed());
  EXPECT_EQ(TempFolder::Read(target), kNewBytes) << "nothing of the old file is left behind the new bytes";
}

INSTANTIATE_TEST_SUITE_P(OpenFiles, ExistingTargetTest,
                         testing::Values(ExistingTargetCase{"Emptied", ExistingTarget::Emptied, {}},
                                         ExistingTargetCase{"KeptUntilWritten", ExistingTarget::KeptUntilWritten,
                                                            kOldBytes}),
                         [](const auto& info) { return std::string(info.param.name); });

// Let go before its write, a kept target is as it was; a new one is created
// empty, to be removed by whoever created it.
TEST(OpenFiles, AKeptTargetLetGoBeforeItsWriteIsUntouched) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", {0, 0, 1, 0xba});
  const std::string existing = folder.Write("existing.mpg", kOldBytes);
  const std::string fresh = folder.Path("fresh.mpg");
  QuietHost host;
  for (const std::string& target : {existing, fresh}) {
    std::optional<OpenFiles> files =
        OpenSourceAndTarget({source, std::nullopt}, target, host, ExistingTarget::KeptUntilWritten);
    ASSERT_TRUE(files);
    files.reset();
  }
  EXPECT_EQ(TempFolder::Read(existing), kOldBytes);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(TempFolder::Read(fresh).empty());
}

}  // namespace
}  // namespace splicery
