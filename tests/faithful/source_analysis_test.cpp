/*
 * Feeds hand-built streams to the source analysis and checks the status it returns, the facts it
 * records and the exact log lines. A case usually builds its bytes from the fixture helpers, gives
 * them to an EngineRun, calls Analyze, then reads run.facts and run.host.analysis_log. Many
 * offsets and sizes here follow from the way the analysis reads: a first block of 3000 bytes, then
 * a second that starts 20 bytes before the first one's end. Changing the block size or the overlap
 * therefore moves the expected results of several tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine_run.h"

namespace splicery {
namespace {

using fixture::Bytes;

// pack header | video packet: sequence header (352 x 240, aspect 1, rate 4) | 0xFF to `size`.
Bytes PlainWithoutSystemHeader(std::size_t size, int mux_rate = 3528) {
  Bytes stream = fixture::PackHeader(mux_rate) + fixture::VideoPacket(fixture::SequenceHeader() + fixture::Filler(40));
  // The size matters to the callers: a plain source shorter than 5980 bytes does not complete. A
  // size below that of the headers would cut them off.
  stream.resize(size, 0xFF);
  return stream;
}

// Overwrites in place and keeps the length. The stream comes by value, so the caller's copy stays
// as it was, and at() throws when the bytes would run past the end.
Bytes Placed(Bytes stream, std::size_t offset, const Bytes& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) stream.at(offset + i) = bytes[i];
  return stream;
}

TEST(SourceAnalysis, LogsWhatItFindsInADatFile) {
  // RIFF header (44) | sector: sync at 44, user data at 68 = pack, system header, video | sector
  EngineRun run(fixture::DatFile({fixture::PlainStream(600), {}}));
  // The offsets follow from the layout: 44 + 24 bytes of sector header = 68 for the pack, and 12
  // bytes of pack header later 80 for the system header. The size is 44 + 2 * 2352 = 4748.
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  EXPECT_EQ(run.facts.IsDat, 1);
  EXPECT_EQ(run.facts.DatDataStart, 44);
  EXPECT_EQ(run.facts.FirstPackPos, 68);
  EXPECT_EQ(run.facts.SysHeaderPos, 80);
  EXPECT_EQ(run.facts.SysHeaderLength, 12);
  // The mux rate counts units of 50 bytes a second: 3528 * 50 / 1024 = 172.265625, the data rate
  // in the log.
  EXPECT_EQ(run.facts.MuxRate, 3528);
  EXPECT_EQ(run.host.analysis_log, (std::vector<std::string>{
                                       "[INFO] File size: 4748 bytes",
                                       "[INFO] SOURCE file is DAT format.",
                                       "[INFO] Data Rate: 172.265625",
                                       "[INFO] Video Width: 352, Video Height: 240",
                                       "[INFO] Aspect MInfo.ratio: 1, Frame Rate: 29.96",
                                       "[INFO] Total Frames: 0",
                                   }));
  // A completed analysis leaves the source open, since the copy reads from it next.
  EXPECT_TRUE((run.source != nullptr));
}

// The 12-byte pattern placed at 2987 ends at 2999, one byte short of the block's end. At 2988 it
// would end exactly at 3000, and that last position is outside the search.
TEST(SourceAnalysis, TellsDatFromPlainByTheSyncPatternInTheFirstBlock) {
  const Bytes sync(kCdSyncPattern.begin(), kCdSyncPattern.end());
  const Bytes plain = fixture::PlainStream(9000);
  const struct {
    const char* name;
    Bytes source;
    int is_dat;
  } cases[] = {
      {"plain", plain, 0},
      {"sync at 2987 makes it a DAT", Placed(plain, 2987, sync), 1},
      {"sync at 2988 is not looked at", Placed(plain, 2988, sync), 0},
  };
  for (const auto& c : cases) {
    EngineRun run(c.source);
    // The status is not checked here. The format line is the second one logged, after the file
    // size, so it is there whether or not the analysis completes.
    run.Analyze();
    EXPECT_EQ(run.facts.IsDat, c.is_dat) << c.name;
    EXPECT_EQ(run.host.analysis_log.at(1),
              c.is_dat ? "[INFO] SOURCE file is DAT format." : "[INFO] SOURCE fle is not DAT format")
        << c.name;
  }
}

// The sizes sit just under the limits: 2999 bytes do not fill the first block, and 5979 do not
// fill the second, which runs from 2980 to 5980. The 4000-byte case shows that the second block is
// required even when the first holds all the headers.
TEST(SourceAnalysis, FatalOutcomesLogTheirLineAndCloseTheSource) {
  const struct {
    const char* name;
    Bytes source;
    EngineStatus status;
    const char* last_line;
  } cases[] = {
      {"2999 bytes", fixture::PlainStream(2999), EngineStatus::SourceTooShort, "[ERROR] Can't read SOURCE file!"},
      {"4000 bytes, all headers in the first block", fixture::PlainStream(4000), EngineStatus::NotMpeg,
       "[ERROR] Not a regular MPEG file. Abort"},
      {"5979 bytes: the second block is short", fixture::PlainStream(5979), EngineStatus::NotMpeg,
       "[ERROR] Not a regular MPEG file. Abort"},
      {"no sequence header", fixture::Pack({}, 8000), EngineStatus::NotMpeg, "[ERROR] Not a regular MPEG file. Abort"},
      {"DAT of one sector and a half", fixture::DatFile({fixture::PlainStream(600)}) + fixture::Filler(1000),
       EngineStatus::NotMpeg, "[ERROR] Not a regular MPEG file. Abort"},
  };
  for (const auto& c : cases) {
    EngineRun run(c.source);
    EXPECT_EQ(run.Analyze(), c.status) << c.name;
    EXPECT_EQ(run.host.analysis_log.back(), c.last_line) << c.name;
    // A fatal status resets the caller's pointer, so nothing can be copied from a refused source.
    EXPECT_FALSE((run.source != nullptr)) << c.name;
    EXPECT_TRUE(IsFatal(c.status)) << c.name;
  }
  EXPECT_FALSE(IsFatal(EngineStatus::Completed));
}

TEST(SourceAnalysis, MinimalSourcesComplete) {
  EngineRun plain(fixture::PlainStream(5980));
  EXPECT_EQ(plain.Analyze(), EngineStatus::Completed);
  EXPECT_EQ(plain.facts.FirstPackPos, 0);

  // Sync at 44 and the headers in the first sector: 4744 bytes are enough.
  Bytes dat = fixture::DatFile({fixture::PlainStream(600), {}});
  // The second sector's user data starts at 44 + 2352 + 24 = 2420 and ends at 4744, so only the
  // last 4 bytes of that sector are dropped.
  dat.resize(4744);
  EngineRun short_dat(dat);
  EXPECT_EQ(short_dat.Analyze(), EngineStatus::Completed);
}

TEST(SourceAnalysis, RefusesASourceBeyondThe32BitOffsets) {
  TempFolder folder;
  const std::string path = folder.Write("huge.mpg", fixture::PlainStream(6000));
  // 2147483648 is 2^31, one more than a signed 32-bit offset can hold.
  ASSERT_EQ(::truncate(path.c_str(), 2147483648LL), 0);  // sparse: costs no disk
  RecordingHost host;
  SourceFacts facts;
  std::unique_ptr<ByteSource> source = FileSource::Open(path);
  EXPECT_EQ(AnalyzeSource(source, facts, host), EngineStatus::SourceTooLarge);
  // The size check comes before anything else is logged: not even the file size line precedes the
  // error.
  EXPECT_EQ(host.analysis_log, std::vector<std::string>{"[ERROR] SOURCE file is too large!"});
  EXPECT_EQ(source, nullptr);
}

// Frames are size / (mux rate * 50) * picture rate, cut to a whole number. 10584000 / 176400 is 60
// seconds, which at 25 pictures gives 1500. The other case lands just below 333, so rounding, or a
// 29.97 held in double precision, could change its count.
TEST(SourceAnalysis, CountsFramesInExtendedPrecision) {
  const struct {
    std::size_t size;
    int rate_code;
    int total_frames;
  } cases[] = {
      {1960000, 4, 332},  // 332.99999237... with the single-precision 29.97
      {10584000, 3, 1500},
  };
  for (const auto& c : cases) {
    EngineRun run(fixture::PlainStream(c.size, 3528, c.rate_code));
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
    EXPECT_EQ(run.facts.TotalFrames, c.total_frames);
    EXPECT_EQ(run.host.analysis_log.back(), "[INFO] Total Frames: " + std::to_string(c.total_frames));
  }
}

// The rate is cut, not rounded: 29.97 in single precision is about 29.969999, whose first five
// characters are 29.96. The aspect value is not cut that way and shows its single-precision
// digits.
TEST(SourceAnalysis, LogsTableValuesCutToFiveCharacters) {
  const struct {
    int aspect_code;
    int rate_code;
    const char* line;
  } cases[] = {
      {2, 4, "[INFO] Aspect MInfo.ratio: 0.673500001430511, Frame Rate: 29.96"},
      {8, 1, "[INFO] Aspect MInfo.ratio: 0.9375, Frame Rate: 23.97"},
      {12, 7, "[INFO] Aspect MInfo.ratio: 1.125, Frame Rate: 59.93"},
      {1, 2, "[INFO] Aspect MInfo.ratio: 1, Frame Rate: 24"},
      {1, 3, "[INFO] Aspect MInfo.ratio: 1, Frame Rate: 25"},
      {15, 13, "[INFO] Aspect MInfo.ratio: -1, Frame Rate: 0"},  // a reserved rate code gives no rate
  };
  for (const auto& c : cases) {
    Bytes stream =
        fixture::PackHeader() + fixture::VideoPacket(fixture::SequenceHeader(352, 288, c.aspect_code, c.rate_code));
    stream.resize(6000, 0xFF);
    EngineRun run(stream);
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
    // Index 4 is the aspect line, after the size, format, data rate and picture size lines.
    EXPECT_EQ(run.host.analysis_log.at(4), c.line);
  }
}

TEST(SourceAnalysis, FindsOnlyTheFirstOfEachHeader) {
  // pack (mux 3528) | sequence 352 x 240 | ... | pack (mux 1000) | sequence 720 x 576 at 1000
  Bytes stream = PlainWithoutSystemHeader(9000);
  // The second pair lies in the first block too, with different values throughout, so a later
  // header that replaced the first would show in the mux rate or the width.
  stream = Placed(stream, 1000, fixture::PackHeader(1000) + fixture::SequenceHeader(720, 576, 3, 3));
  EngineRun run(stream);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  EXPECT_EQ(run.facts.MuxRate, 3528);
  EXPECT_EQ(run.facts.VideoWidth, 352);
  EXPECT_EQ(run.host.analysis_log.at(3), "[INFO] Video Width: 352, Video Height: 240");
}

// Pack and sequence header are both at the start of the stream. Offset 2000 is still in the block
// that held them, while 3100 lies past its end at 3000, and the position stays -1.
TEST(SourceAnalysis, LooksForTheSystemHeaderOnlyUntilTheOtherTwoAreKnown) {
  const Bytes system_header = fixture::SystemHeader(9);
  const struct {
    const char* name;
    std::size_t offset;
    int sys_header_pos;
  } cases[] = {
      {"later in the same block", 2000, 2000},
      {"in the block read after both were found", 3100, -1},
  };
  for (const auto& c : cases) {
    EngineRun run(Placed(PlainWithoutSystemHeader(9000), c.offset, system_header));
    ASSERT_EQ(run.Analyze(), EngineStatus::Completed) << c.name;
    EXPECT_EQ(run.facts.SysHeaderPos, c.sys_header_pos) << c.name;
    // Compares two conditions: the warning has to be the last line exactly when no system header
    // was found.
    EXPECT_EQ(run.host.analysis_log.back() == "[WARN] Can't find SYSTEM HEADER", c.sys_header_pos == -1) << c.name;
  }
}

TEST(SourceAnalysis, SeesAHeaderCutByTheBlockEndInTheOverlap) {
  // first pack header straddling the end of the first block at 2990, sequence header at 3100
  Bytes stream = Placed(fixture::Filler(9000), 3100, fixture::SequenceHeader());
  // The 12-byte pack header runs from 2990 to 3002, so the first block holds only 10 bytes of it.
  // The second block, starting at 2980, holds it whole, and the position is still told from the
  // start of the file.
  stream = Placed(stream, 2990, fixture::PackHeader());
  EngineRun run(stream);
  ASSERT_EQ(run.Analyze(), EngineStatus::Completed);
  EXPECT_EQ(run.facts.FirstPackPos, 2990);
}

// The frame count divides by the mux rate. In the second case the sequence header comes first, so
// the rate is still 0 when the count is made.
TEST(SourceAnalysis, AZeroMuxRateRaisesTheFloatingPointError) {
  const struct {
    const char* name;
    Bytes source;
    const char* message;
  } cases[] = {
      {"pack header with mux rate 0", PlainWithoutSystemHeader(6000, 0), "Floating point division by zero"},
      {"sequence header before any pack header",
       Placed(Placed(fixture::Filler(6000), 0, fixture::SequenceHeader()), 200, fixture::PackHeader()),
       "Floating point division by zero"},
  };
  for (const auto& c : cases) {
    EngineRun run(c.source);
    try {
      run.Analyze();
      // Reached only if Analyze returns instead of throwing.
      ADD_FAILURE() << c.name;
    } catch (const FloatingPointError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.name;
    }
    // Unlike a fatal status, the exception leaves the source open for the caller to deal with.
    EXPECT_TRUE((run.source != nullptr)) << "the front end closes it";
    // The aspect line is the last one, so the error comes after it and before the frame total is
    // logged.
    EXPECT_EQ(run.host.analysis_log.back(), "[INFO] Aspect MInfo.ratio: 1, Frame Rate: 29.96") << c.name;
  }
}

// One record serves the whole run: a plain source without a system header
// leaves the previous source's first sector and system header length in it.
TEST(SourceAnalysis, ANewSourceKeepsWhatItDoesNotOverwrite) {
  EngineRun dat(fixture::DatFile({fixture::PlainStream(600), {}}));
  ASSERT_EQ(dat.Analyze(), EngineStatus::Completed);

  EngineRun plain(PlainWithoutSystemHeader(6000));
  // Copying the record puts the second run in the state of an engine that has already analyzed the
  // DAT.
  plain.facts = dat.facts;
  ASSERT_EQ(plain.Analyze(), EngineStatus::Completed);
  EXPECT_EQ(plain.facts.IsDat, 0);
  EXPECT_EQ(plain.facts.FirstPackPos, 0);
  // The position is reset to -1 while the length is not, so the length means something only when
  // the position is not -1.
  EXPECT_EQ(plain.facts.SysHeaderPos, -1);
  EXPECT_EQ(plain.facts.SysHeaderLength, 12) << "kept from the DAT";
  EXPECT_EQ(plain.facts.DatDataStart, 44) << "kept from the DAT";
}

}  // namespace
}  // namespace splicery
