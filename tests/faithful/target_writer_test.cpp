/*
 * Runs the copy from an analyzed source to a target file and compares the written bytes, the log,
 * the progress and the state of both files afterwards. Analyze has to complete first, because the
 * copy works from the facts it records. The copy goes in blocks of 2048 bytes and ends with a
 * 4-byte end code, also after a break or a failed write, which is why the expected totals are the
 * copied bytes plus 4. Two tests fork a child process, one to shrink the source during the copy
 * and one to limit the target's size.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include "engine_run.h"
#include "faithful/cut_positions.h"

namespace splicery {
namespace {

using fixture::Bytes;
using fixture::EndCode;

// The count must not exceed the size, or the iterator would start before the first byte.
Bytes Tail(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.end() - static_cast<std::ptrdiff_t>(count), bytes.end());
}

TEST(TargetWriter, CopiesAPlainSourceWholeInBlocksWithProgress) {
  const Bytes source = fixture::PlainStream(10000);
  EngineRun run(source);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  ASSERT_EQ(run.WriteWhole(), EngineStatus::Completed);

  EXPECT_EQ(run.Target(), source + EndCode());
  // Progress is told from the position at which a block starts: 2048 / 10000 gives 20, 8192 /
  // 10000 gives 81. The fifth block holds the last 1808 bytes, and 100 is not reported.
  EXPECT_EQ(run.host.progress, (std::vector<int>{0, 20, 40, 61, 81}));
  EXPECT_EQ(run.host.polls, 5) << "one break poll per block";
  EXPECT_TRUE(run.host.focused);
  EXPECT_EQ(run.host.writing_log,
            (std::vector<std::string>{"[INFO] Start writting target file target.mpg", "[INFO] Wrote 10004 bytes"}));
  // A finished copy closes both files, so another copy needs a new analysis.
  EXPECT_FALSE((run.source != nullptr));
  EXPECT_FALSE(run.target.IsOpen());
}

TEST(TargetWriter, ConvertsADatToTheUserDataOfItsSectors) {
  // RIFF header | 5 sectors; the first pack begins the first sector's user data
  std::vector<Bytes> user_data = {fixture::PlainStream(2324)};
  // Sectors 1 to 4 get the filler bytes 0x11 to 0x14, so a sector that is skipped or out of order
  // shows in the comparison.
  for (int i = 1; i < 5; ++i) user_data.push_back(fixture::Filler(2324, static_cast<std::uint8_t>(0x10 + i)));
  EngineRun run(fixture::DatFile(user_data));
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  ASSERT_EQ(run.WriteWhole(), EngineStatus::Completed);

  Bytes expected;
  // The comma expression pads the local copy to a full sector and then yields it. The entries here
  // are already 2324 bytes long, so they stay as they are.
  for (Bytes data : user_data) expected += (data.resize(kSectorUserDataSize, 0xFF), data);
  EXPECT_EQ(run.Target(), expected + EndCode());
  EXPECT_EQ(run.host.writing_log.back(), "[INFO] Wrote " + std::to_string(5 * 2324 + 4) + " bytes");
}

TEST(TargetWriter, CopiesLargeSourcesAcrossReadAheadChunks) {
  // Pseudo-random bytes after the headers: a whole copy is byte for byte the source.
  const Bytes source = fixture::PlainStream(200) + fixture::RandomBytes(3 * 1024 * 1024 + 577, 12345);
  EngineRun run(source);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  ASSERT_EQ(run.WriteWhole(), EngineStatus::Completed);
  EXPECT_EQ(run.Target(), source + EndCode());
}

// The user data of consecutive sectors.
std::vector<Bytes> SectorsOf(const Bytes& stream) {
  std::vector<Bytes> sectors;
  for (std::size_t at = 0; at < stream.size(); at += kSectorUserDataSize) {
    const auto from = stream.begin() + static_cast<std::ptrdiff_t>(at);
    // The last piece may be shorter: 5000 bytes give 2324, 2324 and 352.
    sectors.emplace_back(
        from, from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(kSectorUserDataSize, stream.size() - at)));
  }
  return sectors;
}

// Another process truncates the source while it is copied: the copy ends
// with what the source still held, and the target is still a closed stream
// whose length the log tells.
TEST(TargetWriter, ASourceThatShrinksDuringTheCopyEndsTheCopy) {
  // 4 MiB lies ahead of the copy when the source shrinks, as 10 percent of either source is only
  // about 2 MiB. The copy thus goes on for a while before it meets the new end.
  constexpr std::size_t kShrunkSize = 4 << 20;
  struct ShrinkingHost : RecordingHost {
    std::string path;
    bool shrunk = false;
    void SetProgress(int percent) override {
      RecordingHost::SetProgress(percent);
      if (shrunk || percent < 10) return;
      shrunk = true;
      const pid_t child = ::fork();
      // The child leaves through _exit, which skips the exit handlers and stream buffers it
      // inherited from the test. The parent waits for it, so the file is already shorter when the
      // copy goes on.
      if (child == 0) ::_exit(::truncate(path.c_str(), kShrunkSize) == 0 ? 0 : 1);
      int status = 0;
      ::waitpid(child, &status, 0);
    }
  };
  const struct {
    const char* name;
    Bytes source;
  } cases[] = {
      {"plain", fixture::PlainStream(200) + fixture::RandomBytes(20 << 20, 7)},
      {"DAT", fixture::DatFile(SectorsOf(fixture::PlainStream(200) + fixture::RandomBytes(9000 * 2324, 9)))},
  };
  for (const auto& c : cases) {
    EngineRun run(c.source);
    // This host takes the place of run.host, so the analysis and the copy are called directly
    // rather than through the run's own methods.
    ShrinkingHost host;
    host.path = run.source_path;
    ASSERT_EQ(AnalyzeSource(run.source, run.facts, host), EngineStatus::Completed) << c.name;
    const CutRequest whole{"0", std::nullopt, "target.mpg"};
    EXPECT_EQ(WriteCut(run.source, run.target, run.facts, whole, host), EngineStatus::Completed) << c.name;
    ASSERT_TRUE(host.shrunk) << c.name;

    const Bytes target = run.Target();
    // The target of a DAT holds only user data, so it is compared with the source's sectors
    // stripped in the same way.
    const Bytes full = c.name == std::string("DAT") ? fixture::UserDataOf(c.source) : c.source;
    ASSERT_TRUE(fixture::EndsWithEndCode(target)) << c.name;
    const Bytes copied(target.begin(), target.end() - 4);
    // A shorter copy proves that it really met the new end of the source.
    EXPECT_LT(copied.size(), full.size()) << c.name;
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), full.begin())) << c.name << ": not the source's bytes";
    EXPECT_EQ(host.writing_log.back(), "[INFO] Wrote " + std::to_string(target.size()) + " bytes") << c.name;
  }
}

TEST(TargetWriter, AnEndBeforeTheStartWritesOnlyTheEndCode) {
  EngineRun run(fixture::PlainStream(200000));
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  // With the end below the start no block is copied, so there is no progress, and the 4 bytes are
  // the end code alone.
  ASSERT_EQ(run.Write("0", "-1"), EngineStatus::Completed);
  EXPECT_EQ(run.Target(), EndCode());
  EXPECT_TRUE(run.host.progress.empty());
  EXPECT_EQ(run.host.writing_log.back(), "[INFO] Wrote 4 bytes");
}

// Each entry of presses answers one poll, and the poll follows the write of a block. {0, 2}
// therefore stops after two blocks, 4096 bytes, and logs one warning for each of the two presses.
TEST(TargetWriter, ABreakStopsAfterTheCurrentBlockAndStillClosesTheStream) {
  const struct {
    std::deque<int> presses;
    std::size_t blocks;
    int warnings;
  } cases[] = {
      {{1}, 1, 1},
      {{0, 2}, 2, 2},
  };
  for (const auto& c : cases) {
    const Bytes source = fixture::PlainStream(10000);
    EngineRun run(source);
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
    run.host.breaks_per_poll = c.presses;
    EXPECT_EQ(run.WriteWhole(), EngineStatus::UserBreak);
    const Bytes copied(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(2048 * c.blocks));
    EXPECT_EQ(run.Target(), copied + EndCode());
    EXPECT_EQ(std::count(run.host.writing_log.begin(), run.host.writing_log.end(), "[WARN] User break"), c.warnings);
    EXPECT_EQ(run.host.writing_log.back(), "[INFO] Wrote " + std::to_string(2048 * c.blocks + 4) + " bytes");
    EXPECT_FALSE((run.source != nullptr));
    EXPECT_FALSE(run.target.IsOpen());
  }
}

TEST(TargetWriter, PlatformErrorsComeBeforeAnythingIsWritten) {
  {
    EngineRun run(fixture::PlainStream(10000));
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
    // The text is converted before the start line is logged, so the log stays empty and both files
    // stay open.
    EXPECT_THROW(run.Write("abc", "5"), ConversionError);
    EXPECT_TRUE(run.host.writing_log.empty());
    EXPECT_TRUE((run.source != nullptr) && run.target.IsOpen());
  }
  {
    EngineRun run(fixture::PlainStream(10000));
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
    // 10000 / 176400 * 29.97 is about 1.7, cut to 1. Setting the total to 0 makes the conversion
    // of a picture number to a position divide by zero.
    ASSERT_EQ(run.facts.TotalFrames, 1);
    run.facts.TotalFrames = 0;
    try {
      run.Write("5", "10");
      ADD_FAILURE();
    } catch (const FloatingPointError& error) {
      EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
    // This error comes later than the conversion error: the start line is already logged, but no
    // byte is written.
    EXPECT_EQ(run.host.writing_log, std::vector<std::string>{"[INFO] Start writting target file target.mpg"});
    EXPECT_TRUE(run.Target().empty());
    EXPECT_TRUE((run.source != nullptr) && run.target.IsOpen());
  }
}

// A file-size limit in a child process: the write fails part way.
TEST(TargetWriter, AFailedWriteIsReportedAndTheTargetStillEndsWithTheEndCode) {
  // Two blocks make 4096 bytes, so the third, which would end at 6144, crosses the limit.
  constexpr rlim_t kLimit = 5000;
  const Bytes source = fixture::PlainStream(10000);
  EngineRun run(source);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);

  // The limit applies to the child alone. It inherits the analyzed run with its open files, and
  // the parent later reads what it wrote.
  const pid_t child = ::fork();
  if (child == 0) {
    // By default SIGXFSZ would end the process. Ignored, it lets the write fail with an error the
    // writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const EngineStatus status = run.WriteWhole();
    const auto& log = run.host.writing_log;
    const bool reported = log.size() >= 2 && log[log.size() - 2] == "[ERROR] Can't write TARGET file!" &&
                          log.back() == "[INFO] Wrote " + std::to_string(kLimit) + " bytes";
    ::_exit(status == EngineStatus::WriteFailed && reported ? 0 : 1);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << "status or log lines differ";
  const Bytes target = run.Target();
  ASSERT_EQ(target.size(), kLimit);
  // The file cannot grow past the limit, so the end code takes the place of its last 4 bytes: 4996
  // bytes of the source remain before it.
  EXPECT_EQ(Bytes(target.begin(), target.end() - 4), Bytes(source.begin(), source.begin() + kLimit - 4));
  EXPECT_EQ(Tail(target, 4), EndCode());
}

}  // namespace
}  // namespace splicery
