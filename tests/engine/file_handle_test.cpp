/*
 * Checks that a FileHandle keeps its file to itself for as long as it is open, even against other
 * handles in the same process, and that this hold moves with the handle and ends when it is
 * destroyed or assigned over. The last test covers SourceReader, which reads through a FileSource
 * and limits each request to the file and its buffer.
 */
#include "file_handle.h"

#include <gtest/gtest.h>

#include "file_source.h"
#include "source_reader.h"
#include "temp_file.h"

namespace splicery {
namespace {

TEST(FileHandle, AHeldFileCannotBeOpenedOrCreatedAgain) {
  TempFolder folder;
  const std::vector<std::uint8_t> original = {1, 2, 3, 4, 5};
  const std::string path = folder.Write("source.dat", original);
  {
    const FileHandle source = FileHandle::OpenForReading(path);
    ASSERT_TRUE(source.IsOpen());
    EXPECT_FALSE(FileHandle::Create(path).IsOpen()) << "the source chosen as the target";
    EXPECT_FALSE(FileHandle::OpenForReading(path).IsOpen());
    // Create has to get the hold before it empties anything. This plain read works while the
    // handle is open, so the hold binds other FileHandles and not every reader.
    EXPECT_EQ(TempFolder::Read(path), original) << "a refused create must not empty the file";
  }
  const FileHandle target = FileHandle::Create(path);
  ASSERT_TRUE(target.IsOpen()) << "the hold ends with the handle";
  EXPECT_TRUE(TempFolder::Read(path).empty()) << "an existing file is emptied once held";
  EXPECT_FALSE(FileHandle::OpenForReading(path).IsOpen());
}

TEST(FileHandle, MissingFilesAndFoldersGiveHandlesThatAreNotOpen) {
  TempFolder folder;
  EXPECT_FALSE(FileHandle::OpenForReading(folder.Path("absent.dat")).IsOpen());
  EXPECT_FALSE(FileHandle::OpenForReading("").IsOpen());
  // Create does not make missing parent folders.
  EXPECT_FALSE(FileHandle::Create(folder.Path("no/such/folder/target.mpg")).IsOpen());
}

TEST(FileHandle, AMovedHandleHoldsTheFileAloneAndClosesItOnce) {
  TempFolder folder;
  const std::string path = folder.Write("source.dat", {1, 2, 3});
  FileHandle first = FileHandle::OpenForReading(path);
  FileHandle second = std::move(first);
  // Looks at the moved-from handle on purpose: it must have given up the file, or both would close
  // it.
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(second.IsOpen());
  EXPECT_EQ(second.Size(), 3);
  // The empty handle replaces the open one, which must release the file at once and not at the end
  // of the test.
  second = FileHandle();
  EXPECT_TRUE(FileHandle::OpenForReading(path).IsOpen()) << "assigning over a handle closes it";
}

TEST(SourceReader, ReadsAtAnOffsetAtMostABufferFull) {
  TempFolder folder;
  // Longer than the reader's buffer of 3000 bytes, so that the buffer limit and the end of the
  // file can be met separately.
  std::vector<std::uint8_t> bytes(5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const std::unique_ptr<FileSource> source = FileSource::Open(folder.Write("source.dat", bytes));
  const std::unique_ptr<SourceReader> reader = SourceReader::Take(*source);
  const struct {
    std::int64_t offset;
    int count;
    std::size_t arrived;
  } cases[] = {
      {0, 10, 10},       {4990, 100, 10},  // fewer at the end of the file
      {100, 4000, 3000},                   // never more than the buffer holds
      {5000, 10, 0},     {-1, 10, 0},     {10, -5, 0},
  };
  for (const auto& c : cases) {
    // At 4990 only 10 of the 100 bytes are left. A negative offset or count gives an empty span,
    // as does reading from the very end.
    const std::span<const std::uint8_t> got = reader->ReadAt(c.offset, c.count);
    ASSERT_EQ(got.size(), c.arrived) << c.offset << " " << c.count;
    // Calling front() on an empty span is undefined.
    if (c.arrived > 0) {
      EXPECT_EQ(got.front(), bytes[static_cast<std::size_t>(c.offset)]);
    }
  }
}

}  // namespace
}  // namespace splicery
