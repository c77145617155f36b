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

// A file to be replaced is emptied at once or held whole until the write
// begins; the write replaces it all the same.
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

// The write begins with its first byte, whichever way it comes: a write
// opened, then refused or stopped before it, leaves a kept file as it was.
TEST(OpenFiles, AKeptTargetIsEmptiedByTheFirstByteOnly) {
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", {0, 0, 1, 0xba});
  const std::string target = folder.Write("target.mpg", kOldBytes);
  QuietHost host;
  std::optional<OpenFiles> files =
      OpenSourceAndTarget({source, std::nullopt}, target, host, ExistingTarget::KeptUntilWritten);
  ASSERT_TRUE(files);
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(files->target.Descriptor());
  ASSERT_TRUE(output);
  output->Flush();
  EXPECT_EQ(output->CopyFromFile(files->source->Descriptor(), 0, 0), 0);
  EXPECT_EQ(TempFolder::Read(target), kOldBytes) << "nothing written yet";

  EXPECT_EQ(output->CopyFromFile(files->source->Descriptor(), 0, 4), 4);
  EXPECT_EQ(TempFolder::Read(target), (std::vector<std::uint8_t>{0, 0, 1, 0xba}))
      << "a copy in the kernel begins the write too";
}

}  // namespace
}  // namespace splicery
