// The user's break during a frame-exact join of a long list, in each of its
// steps: answered at the poll it arrives at, with no picture encoded after
// it; a join stopped before its first byte leaves no target, one stopped
// after it a target closed by an end code. The progress moves from the first
// step on. Real material, the real re-encoder; the break comes at a step of
// the join, not at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../cli/cli_process.h"
#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "corpus_sources.h"
#include "faithful/facts_geometry.h"
#include "faithful/source_analysis.h"
#include "join_files.h"
#include "pictures/group_reencoder.h"
#include "pictures/overlap_finder.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;

std::atomic<int> encodings{0};

std::optional<ReencodedGroup> CountedReencode(const ReencodeJob& job, std::string& failure) {
  ++encodings;
  return ReencodeGroup(job, failure);
}

// A finder that takes until the join stops it, so that the break surely comes while it works.
std::optional<Overlap> FinderUntilStopped(const OverlapSide& earlier, const OverlapSide&, std::string& failure) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (earlier.stop != nullptr && !earlier.stop->load() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  failure = "stopped";
  return std::nullopt;
}

// The join's log lines and progress in the order they came, and one break
// at the first poll where `when` holds.
class StepBreakHost : public EngineHost {
 public:
  using Condition = std::function<bool(const StepBreakHost&)>;
  explicit StepBreakHost(Condition when) : when_(std::move(when)) {}

  void AppendLogLine(LogKind, const std::string& line) override { Add(line); }
  void SetProgress(int percent) override { Add("progress " + std::to_string(percent)); }
  void FocusBreakControl() override {}
  int TakeBreakRequests() override {
    ++polls;
    if (broke || !when_ || !when_(*this)) return 0;
    broke = true;
    encodings_at_break = encodings;
    polls_at_break = polls;
    return 1;
  }

  // Polls since the first event that starts with `text`; -1 before it.
  int PollsSince(const std::string& text) const {
    for (std::size_t n = 0; n < events.size(); ++n) {
      if (events[n].starts_with(text)) return polls - polls_at_event[n];
    }
    return -1;
  }

  std::vector<std::string> events;
  int polls = 0;
  bool broke = false;
  int encodings_at_break = 0;
  int polls_at_break = 0;

 private:
  void Add(std::string event) {
    events.push_back(std::move(event));
    polls_at_event.push_back(polls);
  }

  Condition when_;
  std::vector<int> polls_at_event;  // the polls made when each event came
};

enum class Stopped { BeforeTheTarget, BeforeTheFirstByte, AfterBytes };

struct BreakStep {
  const char* name;
  int segments;
  bool trim_overlap;
  // The break comes at the first poll where this holds; `target` is the join's.
  std::function<bool(const StepBreakHost& host, const fs::path& target)> when;
  Stopped stopped;
};

void PrintTo(const BreakStep& step, std::ostream* out) { *out << step.name; }

class JoinBreakTest : public ::testing::TestWithParam<BreakStep> {
 protected:
  void SetUp() override {
    if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }
};

// Segments of 13 to 31 pictures over the source, alternating with the other
// source (from the second segment on) when there is one.
EditList ManySegments(int count, const fs::path& source, const std::optional<fs::path>& other) {
  EditList list;
  for (int n = 0; n < count; ++n) {
    const fs::path& from = other && n % 2 == 1 ? *other : source;
    const std::int64_t first = 3 + (n * 7) % 80;
    list.segments.push_back({{from.string(), std::nullopt},
                             {PictureMark::Unit::Picture, first},
                             PictureMark{PictureMark::Unit::Picture, first + 12 + n % 19}});
  }
  return list;
}

TEST_P(JoinBreakTest, BreakIsAnsweredAtOnceAndLeavesNoUnclosedTarget) {
  const BreakStep& step = GetParam();
  const fs::path source = PrivateCopy(CorpusPath({"", "ntsc-vcd.mpg", false}));
  const std::optional<fs::path> other =
      step.trim_overlap ? std::optional(PrivateCopy(CorpusPath({"", "bframes.mpg", false}))) : std::nullopt;
  const fs::path target = CurrentTestOutputFolder() / "joined.mpg";
  StepBreakHost host([&](const StepBreakHost& h) { return step.when(h, target); });
  encodings = 0;
  const JoinOptions options{step.trim_overlap, step.trim_overlap ? &FinderUntilStopped : nullptr, &CountedReencode};

  const EngineStatus status = WriteJoin(ManySegments(step.segments, source, other), target.string(), options, host);

  std::string log;
  for (const std::string& event : host.events) log += event + "\n";
  SCOPED_TRACE(log);
  ASSERT_TRUE(host.broke) << "the join ended before the step came";
  EXPECT_EQ(status, EngineStatus::UserBreak);
  EXPECT_EQ(host.polls, host.polls_at_break) << "polled on after the break";
  EXPECT_EQ(encodings, host.encodings_at_break) << "pictures encoded after the break";
  EXPECT_TRUE(std::find(host.events.begin(), host.events.end(), "[WARN] User break") != host.events.end());
  const bool progress_first = host.events.front().starts_with("progress ");
  EXPECT_TRUE(progress_first) << "the progress is told from the start";
  if (step.stopped == Stopped::AfterBytes) {
    const fixture::Bytes written = TempFolder::Read(target.string());
    EXPECT_TRUE(fixture::EndsWithEndCode(written)) << written.size() << " bytes";
    EXPECT_EQ(host.events.back(), "[INFO] Wrote " + std::to_string(written.size()) + " bytes");
  } else {
    EXPECT_FALSE(fs::exists(target)) << "a target that holds nothing";
    const std::string last = step.stopped == Stopped::BeforeTheFirstByte ? "[INFO] Wrote 0 bytes" : "[WARN] User break";
    EXPECT_EQ(host.events.back(), last);
  }
}

const BreakStep kBreakSteps[] = {
    {"AtTheStart", 200, false, [](const StepBreakHost&, const fs::path&) { return true; }, Stopped::BeforeTheTarget},
    // The index's last poll, as it ends.
    {"WhileIndexing", 200, false,
     [](const StepBreakHost& host, const fs::path&) { return host.PollsSince("[INFO] Indexing segment 1 ") == 1; },
     Stopped::BeforeTheTarget},
    {"WhilePlanningSegment100", 200, false,
     [](const StepBreakHost& host, const fs::path&) { return host.PollsSince("[INFO] Indexing segment 1 ") == 100; },
     Stopped::BeforeTheTarget},
    // After the polls of the second source's index, of segments 3 and 4 and before the search.
    {"WhileLookingForAnOverlap", 4, true,
     [](const StepBreakHost& host, const fs::path&) { return host.PollsSince("[INFO] Indexing segment 2 ") == 5; },
     Stopped::BeforeTheTarget},
    {"WhileEncodingAgain", 200, false,
     [](const StepBreakHost& host, const fs::path&) { return host.PollsSince("[INFO] Frame-exact: encoding") == 20; },
     Stopped::BeforeTheTarget},
    // The target is created just before the first segment's packs are surveyed.
    {"BeforeTheFirstByte", 6, false, [](const StepBreakHost&, const fs::path& target) { return fs::exists(target); },
     Stopped::BeforeTheFirstByte},
    {"AfterBytesWereWritten", 6, false,
     [](const StepBreakHost& host, const fs::path&) { return host.PollsSince("[INFO] Segment 3:") == 1; },
     Stopped::AfterBytes},
};

INSTANTIATE_TEST_SUITE_P(Corpus, JoinBreakTest, ::testing::ValuesIn(kBreakSteps),
                         [](const ::testing::TestParamInfo<BreakStep>& info) { return std::string(info.param.name); });

// Without a break: the progress never goes back, moves through every step
// (each segment's encoding tells it), and the target is whole.
TEST(JoinProgress, MovesThroughEveryStep) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const fs::path source = PrivateCopy(CorpusPath({"", "ntsc-vcd.mpg", false}));
  const fs::path target = CurrentTestOutputFolder() / "joined.mpg";
  StepBreakHost host(nullptr);
  constexpr int kSegments = 6;
  ASSERT_EQ(
      WriteJoin(ManySegments(kSegments, source, std::nullopt), target.string(), {false, nullptr, &ReencodeGroup}, host),
      EngineStatus::Completed);
  std::vector<int> progress;
  int told_while_encoding = 0;
  bool encoding = false;
  for (const std::string& event : host.events) {
    if (event.starts_with("[INFO] Frame-exact: encoding")) encoding = true;
    if (event.starts_with("[INFO] Segment 1:")) encoding = false;
    if (!event.starts_with("progress ")) continue;
    progress.push_back(std::stoi(event.substr(9)));
    told_while_encoding += encoding ? 1 : 0;
  }
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.front(), 0);
  EXPECT_LE(progress.back(), 99);
  EXPECT_GE(told_while_encoding, kSegments);
  EXPECT_TRUE(fixture::EndsWithEndCode(TempFolder::Read(target.string())));
  KeepOutputFolderOnlyOnFailure();
}

// A raised stop ends the overlap finder's decoding: it tells why, and finds nothing.
TEST(OverlapFinder, ARaisedStopEndsTheSearch) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  std::unique_ptr<ByteSource> source = FileSource::Open(PrivateCopy(CorpusPath({"", "ntsc-vcd.mpg", false})).string());
  ASSERT_TRUE(source);
  SourceFacts facts;
  QuietHost quiet;
  ASSERT_EQ(AnalyzeSource(source, facts, quiet), EngineStatus::Completed);
  const StreamGeometry geometry = GeometryOf(facts);
  const PictureIndex index = BuildPictureIndex(*source, geometry);
  ASSERT_GT(index.pictures.size(), 60u);
  std::atomic<bool> stop = true;
  const OverlapSide earlier{*source, geometry, index, 0, 59, &stop};
  const OverlapSide later{*source, geometry, index, 30, 59, &stop};
  std::string failure;
  EXPECT_FALSE(FindOverlap(earlier, later, failure));
  EXPECT_NE(failure.find("was stopped"), std::string::npos) << failure;
  KeepOutputFolderOnlyOnFailure();
}

// splicery-cli: Ctrl-C during the steps before the first byte of a
// frame-exact join of a long cut list: stopped there, and no target.
TEST(CliJoinBreak, CtrlCBeforeTheFirstByteLeavesNoTarget) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const fs::path source = PrivateCopy(CorpusPath({"", "ntsc-vcd.mpg", false}));
  const fs::path list = CurrentTestOutputFolder() / "list.txt";
  {
    std::ofstream lines(list);
    for (const Segment& segment : ManySegments(200, source, std::nullopt).segments) {
      lines << source.filename().string() << "\t" << segment.first.value << "\t" << segment.last->value << "\n";
    }
  }
  const fs::path target = CurrentTestOutputFolder() / "joined.mpg";
  TempFolder folder;
  CliProcess cli({"join", target.string(), "--list", list.string(), "--frame-exact"}, folder);
  // The break comes once the pictures are being encoded again, long before the first byte.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto encoding = [&] {
    const fixture::Bytes out = TempFolder::Read(folder.Path("cli.out"));
    return std::string(out.begin(), out.end()).find("[INFO] Frame-exact: encoding") != std::string::npos;
  };
  while (!encoding() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(CatchesInterrupt(cli.Pid()));
  ASSERT_EQ(::kill(cli.Pid(), SIGINT), 0);
  const CliResult result = cli.Wait(std::chrono::seconds(60));

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 130) << result.out << result.err;
  EXPECT_EQ(result.out.find("[INFO] Segment 1:"), std::string::npos) << "stopped before the first segment's copy";
  EXPECT_NE(result.out.find("[WARN] User break\n"), std::string::npos) << result.out;
  EXPECT_FALSE(fs::exists(target));
  KeepOutputFolderOnlyOnFailure();
}

}  // namespace
}  // namespace splicery::corpus
