#include "bytes/file_handle.h"

#include <gtest/gtest.h>

#include "bytes/file_source.h"
#include "faithful/source_reader.h"
#include "temp_file.h"

namespace splicery {
namespace {

// A source is shared with readers (as `info` on the window's source) but
// refused to writers; a target is held alone while it is written.
TEST(FileHandle, ASourceIsSharedWithReadersATargetWithNoOne) {
  TempFolder folder;
  const std::vector<std::uint8_t> original = {1, 2, 3, 4, 5};
  const std::string path = folder.Write("source.dat", original);
  {
    FileHandle source = FileHandle::OpenForReading(path);
    ASSERT_TRUE(source.IsOpen());
    const FileHandle second_reader = FileHandle::OpenForReading(path);
    EXPECT_TRUE(second_reader.IsOpen()) << "readers share the source";
    EXPECT_FALSE(FileHandle::Create(path).IsOpen()) << "the source chosen as the target";
    source.Close();
    EXPECT_FALSE(FileHandle::Create(path).IsOpen()) << "the other reader still holds it";
    EXPECT_EQ(TempFolder::Read(path), original) << "a refused create must not empty the file";
  }
  const FileHandle target = FileHandle::Create(path);
  ASSERT_TRUE(target.IsOpen()) << "the hold ends with the handle";
  EXPECT_TRUE(TempFolder::Read(path).empty()) << "an existing file is emptied once held";
  EXPECT_FALSE(FileHandle::OpenForReading(path).IsOpen()) << "a target being written is no source";
  EXPECT_FALSE(FileHandle::Create(path).IsOpen()) << "nor a second target";
}

TEST(FileHandle, MissingFilesAndFoldersGiveHandlesThatAreNotOpen) {
  TempFolder folder;
  EXPECT_FALSE(FileHandle::OpenForReading(folder.Path("absent.dat")).IsOpen());
  EXPECT_FALSE(FileHandle::OpenForReading("").IsOpen());
  EXPECT_FALSE(FileHandle::Create(folder.Path("no/such/folder/target.mpg")).IsOpen());
}

TEST(FileHandle, AMovedHandleHoldsTheFileAloneAndClosesItOnce) {
  TempFolder folder;
  const std::string path = folder.Write("source.dat", {1, 2, 3});
  FileHandle first = FileHandle::OpenForReading(path);
  FileHandle second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(second.IsOpen());
  EXPECT_EQ(second.Size(), 3);
  second = FileHandle();
  EXPECT_TRUE(FileHandle::Create(path).IsOpen()) << "assigning over a handle closes it";
}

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

}  // namespace
}  // namespace splicery
