#include "index/index_on_thread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "index_fixture.h"
#include "recording_host.h"

namespace splicery {
namespace index_on_thread_test {

// Packs of pictures over about 2 MB, which the index reads in several steps.
fixture::Bytes StreamOfSeveralSteps() {
  fixture::StreamShape shape;
  shape.packs = 1100;
  return fixture::ShapedPlainStream(shape);
}

struct BreakCase {
  const char* name;
  int break_at_poll;  // 0: never
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class IndexOnThreadTest : public ::testing::TestWithParam<BreakCase> {};

// The thread's index is taken with a poll of the break after each step the
// build made, as a build on the caller's thread polls: a break ends it at
// once, with no index; without one the index is the whole source's.
TEST_P(IndexOnThreadTest, PollsAtEachStepAndStopsAtTheBreak) {
  const BreakCase& c = GetParam();
  const fixture::OpenFixture source(StreamOfSeveralSteps(), false);
  RecordingHost host;
  if (c.break_at_poll > 0) {
    host.breaks_per_poll.assign(static_cast<std::size_t>(c.break_at_poll - 1), 0);
    host.breaks_per_poll.push_back(1);
  }

  IndexOnThread indexing(source.Source(), source.Geometry());
  const std::optional<PictureIndex> index = indexing.Take(host, 100);

  EXPECT_EQ(static_cast<std::size_t>(host.polls), host.progress.size());
  EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
  if (c.break_at_poll > 0) {
    EXPECT_FALSE(index);
    EXPECT_EQ(host.polls, c.break_at_poll);
    EXPECT_EQ(host.writing_log, std::vector<std::string>{"[WARN] User break"});
    return;
  }
  ASSERT_TRUE(index);
  EXPECT_GT(host.polls, 2) << "a build of several steps";
  EXPECT_EQ(host.progress.back(), 100);
  const PictureIndex whole = source.Index();
  EXPECT_EQ(index->note, whole.note);
  ASSERT_EQ(index->pictures.size(), whole.pictures.size());
  for (std::size_t n = 0; n < whole.pictures.size(); ++n) {
    EXPECT_EQ(index->pictures[n].PictureOffset(), whole.pictures[n].PictureOffset()) << "picture " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Breaks, IndexOnThreadTest,
                         ::testing::Values(BreakCase{"None", 0}, BreakCase{"AtTheFirstStep", 1},
                                           BreakCase{"AtTheThirdStep", 3}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace index_on_thread_test
}  // namespace splicery
