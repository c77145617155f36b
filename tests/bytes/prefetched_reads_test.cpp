#include "bytes/prefetched_reads.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bytes/file_source.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery {
namespace prefetched_reads_test {

constexpr std::size_t kBlock = 4096;

struct ReadsCase {
  const char* name;
  bool read_ahead;
  // Offsets read one after another, each of a block: in turn, after a jump
  // back or forward (the read made ahead is not the one asked for), past the end.
  std::vector<std::int64_t> offsets;
};

void PrintTo(const ReadsCase& c, std::ostream* out) { *out << c.name; }

class PrefetchedReadsTest : public ::testing::TestWithParam<ReadsCase> {};

// Whatever was read ahead, each read gives the file's bytes at its offset,
// fewer where the file ends.
TEST_P(PrefetchedReadsTest, GiveTheFilesBytes) {
  const ReadsCase& c = GetParam();
  const fixture::Bytes file = fixture::RandomBytes(10 * kBlock + 100, 7);
  TempFolder folder;
  const std::unique_ptr<FileSource> source = FileSource::Open(folder.Write("source", file));
  ASSERT_TRUE(source);
  PrefetchedReads reads(*source, kBlock, c.read_ahead);
  for (const std::int64_t offset : c.offsets) {
    const std::span<const std::uint8_t> got = reads.Read(offset, kBlock);
    const auto from = std::min<std::size_t>(static_cast<std::size_t>(offset), file.size());
    const fixture::Bytes expected(file.begin() + static_cast<std::ptrdiff_t>(from),
                                  file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), from + kBlock)));
    ASSERT_EQ(fixture::Bytes(got.begin(), got.end()), expected) << "offset " << offset;
  }
}

std::vector<std::int64_t> InTurn() {
  std::vector<std::int64_t> offsets;
  for (std::int64_t at = 0; at < 12 * static_cast<std::int64_t>(kBlock); at += kBlock) offsets.push_back(at);
  return offsets;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PrefetchedReadsTest,
    ::testing::Values(ReadsCase{"InTurn", true, InTurn()}, ReadsCase{"InTurnWithoutReadAhead", false, InTurn()},
                      ReadsCase{"JumpBack", true, {0, kBlock, 0, kBlock, 2 * kBlock}},
                      ReadsCase{"JumpForward", true, {0, 5 * kBlock, 6 * kBlock, 100, kBlock + 100}},
                      ReadsCase{"PastTheEnd", true, {9 * kBlock, 10 * kBlock, 11 * kBlock, 0}}),
    [](const ::testing::TestParamInfo<ReadsCase>& info) { return std::string(info.param.name); });

}  // namespace prefetched_reads_test
}  // namespace splicery
