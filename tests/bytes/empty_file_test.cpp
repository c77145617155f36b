/*
 * Checks which things at a path the removal of an empty file takes away and which it must leave.
 * Each case sets up one kind of place at the same path, calls the removal once, then compares both
 * its result and what is left at the path.
 */
#include "bytes/empty_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "bytes/file_handle.h"
#include "temp_file.h"

namespace splicery {
namespace {

enum class Place { Empty, Written, HeldByAWriter, LinkToAnEmptyFile, Missing, Folder };

struct EmptyFileCase {
  const char* name;
  Place place;
  // Both the expected return value and whether the path must be gone afterwards.
  bool removed;
};

class RemoveEmptyFileTest : public ::testing::TestWithParam<EmptyFileCase> {};

TEST_P(RemoveEmptyFileTest, RemovesOnlyAnEmptyFileNoWriterHolds) {
  const EmptyFileCase& file_case = GetParam();
  TempFolder folder;
  const std::string path = folder.Path("target.mpg");
  // Declared outside the switch so that the handle is still open when the removal runs.
  FileHandle writer;
  switch (file_case.place) {
    case Place::Empty:
      folder.Write("target.mpg", {});
      break;
    case Place::Written:
      folder.Write("target.mpg", {0x00, 0x00, 0x01, 0xB9});
      break;
    case Place::HeldByAWriter:
      writer = FileHandle::Create(path);
      break;
    case Place::LinkToAnEmptyFile:
      folder.Write("other.mpg", {});
      std::filesystem::create_symlink(folder.Path("other.mpg"), path);
      break;
    case Place::Missing:
      break;
    case Place::Folder:
      std::filesystem::create_directory(path);
      break;
  }
  // Looks at the link itself, not at what it points to. Recorded beforehand so that the missing
  // case expects nothing afterwards either.
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path));

  EXPECT_EQ(RemoveEmptyFile(path), file_case.removed);
  EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), existed && !file_case.removed);
  if (file_case.place == Place::LinkToAnEmptyFile) {
    EXPECT_TRUE(std::filesystem::exists(folder.Path("other.mpg")));
  }
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    EmptyFile, RemoveEmptyFileTest,
    ::testing::Values(EmptyFileCase{"Empty", Place::Empty, true}, EmptyFileCase{"Written", Place::Written, false},
                      EmptyFileCase{"HeldByAWriter", Place::HeldByAWriter, false},
                      EmptyFileCase{"LinkToAnEmptyFile", Place::LinkToAnEmptyFile, false},
                      EmptyFileCase{"Missing", Place::Missing, false}, EmptyFileCase{"Folder", Place::Folder, false}),
    [](const ::testing::TestParamInfo<EmptyFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splicery
