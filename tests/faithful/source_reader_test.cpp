/*
 * Checks that a SourceReader returns the bytes at the asked offset and limits the count to its
 * buffer and to the end of the file.
 */
#include "faithful/source_reader.h"

#include <gtest/gtest.h>

#include "bytes/file_source.h"
#include "temp_file.h"

namespace splicery {
namespace {

TEST(SourceReader, ReadsAtAnOffsetAtMostABufferFull) {
  TempFolder folder;
  std::vector<std::uint8_t> bytes(5000);
  // Multiplying by 7 makes the bytes repeat only every 256 positions, so a read from a slightly
  // wrong offset starts with a different value.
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
    const std::span<const std::uint8_t> got = reader->ReadAt(c.offset, c.count);
    ASSERT_EQ(got.size(), c.arrived) << c.offset << " " << c.count;
    // An empty span has no front(), and offsets such as -1 or 5000 have no byte to compare with.
    if (c.arrived > 0) {
      EXPECT_EQ(got.front(), bytes[static_cast<std::size_t>(c.offset)]);
    }
  }
}

}  // namespace
}  // namespace splicery
