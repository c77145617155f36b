/*
 * Checks the integer-handle file calls on files in a temporary folder: zero or more is an open
 * file, a negative handle a refusal. An open file stays held against further FileOpen and
 * FileCreate calls on its path until FileClose.
 */
#include "file_io.h"

#include <gtest/gtest.h>

#include "temp_file.h"

namespace splicery {
namespace {

TEST(FileRoutines, AHeldFileCannotBeOpenedOrCreatedAgain) {
  TempFolder folder;
  const std::vector<std::uint8_t> original = {1, 2, 3, 4, 5};
  const std::string path = folder.Write("source.dat", original);

  const int source = FileOpen(path);
  ASSERT_GE(source, 0);
  EXPECT_LT(FileCreate(path), 0) << "the source chosen as the target";
  EXPECT_LT(FileOpen(path), 0);
  EXPECT_EQ(TempFolder::Read(path), original) << "a refused create must not empty the file";
  // The source must be let go first, or the create below would be refused as the one above was.
  FileClose(source);

  const int target = FileCreate(path);
  ASSERT_GE(target, 0);
  EXPECT_TRUE(TempFolder::Read(path).empty()) << "an existing file is emptied once held";
  EXPECT_LT(FileOpen(path), 0);
  FileClose(target);
}

TEST(FileRoutines, MissingFilesAndFoldersGiveNegativeHandles) {
  TempFolder folder;
  EXPECT_LT(FileOpen(folder.Path("absent.dat")), 0);
  EXPECT_LT(FileOpen(""), 0);
  // FileCreate does not make the missing parent folders.
  EXPECT_LT(FileCreate(folder.Path("no/such/folder/target.mpg")), 0);
}

TEST(FileRoutines, ReadWriteSeekAndPosition) {
  TempFolder folder;
  const int handle = FileCreate(folder.Path("file.bin"));
  ASSERT_GE(handle, 0);
  const char text[] = "0123456789";
  EXPECT_EQ(FileWrite(handle, text, 10), 10);
  EXPECT_EQ(FilePosition(handle), 10);
  EXPECT_EQ(FileSeek(handle, 2, SeekOrigin::Begin), 2);
  EXPECT_EQ(FileSeek(handle, 3, SeekOrigin::Current), 5);
  char got[8] = {};
  // Reading from 5 in a 10-byte file leaves 5 bytes for the 8 asked.
  EXPECT_EQ(FileRead(handle, got, 8), 5) << "fewer at the end of the file";
  EXPECT_EQ(std::string(got, 5), "56789");
  // Counted from the end: 10 - 4 = 6.
  EXPECT_EQ(FileSeek(handle, -4, SeekOrigin::End), 6);
  EXPECT_EQ(FileSeek(handle, -100, SeekOrigin::Begin), -1);
  FileClose(handle);
}

}  // namespace
}  // namespace splicery
