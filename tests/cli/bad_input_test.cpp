// Bad inputs through splicery-cli: every case ends with a clear last line and
// its exit status, never changes the source, and a target that was written to
// is closed by the end code 00 00 01 B9.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bad_sources.h"
#include "cli_process.h"
#include "file_checksum.h"
#include "temp_file.h"

// A namespace of its own, so that the fixtures it uses by their short names
// stay its own where suites compile together.
namespace splicery::bad_input_test {
namespace {

using fixture::Bytes;
using fixture::EndsWithEndCode;

enum class TargetPlace {
  Fresh,          // a new file beside the source
  SameAsSource,   // the source chosen as the target
  MissingFolder,  // in a folder that does not exist
  SizeLimited,    // a new file, with the child's file-size limit at kFileSizeLimit
};

enum class Stream { Out, Err };

struct BadInput {
  const char* name;
  std::function<Bytes()> source;
  std::vector<std::string> options;  // after "cut SOURCE TARGET"
  TargetPlace target;
  int status;
  Stream stream;
  // Lines that must appear in this order on the stream; the last one ends it.
  // "{target}" stands for the target's path.
  std::vector<std::string> lines;
  bool target_written;
  // A source file extended (sparse) to this size after the bytes.
  std::int64_t sparse_size = 0;
};

constexpr rlim_t kFileSizeLimit = 16384;

std::string Replaced(std::string line, const std::string& target) {
  const std::string mark = "{target}";
  if (const auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), target);
  return line;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsCleanlyAndLeavesTheSource) {
  const BadInput& input = GetParam();
  TempFolder folder;
  const std::string source = folder.Write("source.dat", input.source());
  if (input.sparse_size > 0) {
    ASSERT_EQ(::truncate(source.c_str(), input.sparse_size), 0);
  }
  const std::string target = input.target == TargetPlace::SameAsSource    ? source
                             : input.target == TargetPlace::MissingFolder ? folder.Path("missing/target.mpg")
                                                                          : folder.Path("target.mpg");
  const FileChecksum before = ChecksumOf(source);

  std::vector<std::string> args{"cut", source, target};
  args.insert(args.end(), input.options.begin(), input.options.end());
  CliLimits limits;
  if (input.target == TargetPlace::SizeLimited) limits.file_size = kFileSizeLimit;
  const CliResult result = RunCli(args, folder, limits);

  ASSERT_FALSE(result.hung) << "still running at the deadline\n" << result.out << result.err;
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << result.out << result.err;
  EXPECT_EQ(result.status, input.status) << result.out << result.err;
  const std::vector<std::string> lines = Lines(input.stream == Stream::Out ? result.out : result.err);
  auto from = lines.begin();
  for (const std::string& wanted : input.lines) {
    from = std::find(from, lines.end(), Replaced(wanted, target));
    ASSERT_NE(from, lines.end()) << "missing line: " << Replaced(wanted, target) << "\n" << result.out << result.err;
  }
  EXPECT_EQ(lines.back(), Replaced(input.lines.back(), target)) << "the last line";
  EXPECT_EQ(ChecksumOf(source), before) << "the source changed";

  if (input.target == TargetPlace::SameAsSource) return;
  const Bytes written = TempFolder::Read(target);
  if (input.target_written) {
    EXPECT_TRUE(EndsWithEndCode(written)) << written.size() << " bytes without the end code";
  } else {
    EXPECT_TRUE(written.empty()) << "nothing should have been written";
  }
  if (input.target == TargetPlace::SizeLimited) {
    EXPECT_LE(written.size(), kFileSizeLimit);
  }
  if (input.target == TargetPlace::MissingFolder) {
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

using namespace bad_source;

// Frame arithmetic behind the expected lines: see bad_sources.h for the layouts.
const BadInput kBadInputs[] = {
    {"EmptyFile",
     [] { return Bytes{}; },
     {},
     TargetPlace::Fresh,
     1,
     Stream::Out,
     {"[ERROR] Can't read SOURCE file!"},
     false},
    {"ShorterThan3000Bytes",
     [] { return fixture::PlainStream(2999); },
     {},
     TargetPlace::Fresh,
     1,
     Stream::Out,
     {"[ERROR] Can't read SOURCE file!"},
     false},
    // All headers in the first block, but the block read after it (2980 to 5979) is short.
    {"PlainWithAllHeadersIn4000Bytes",
     [] { return fixture::PlainStream(4000); },
     {},
     TargetPlace::Fresh,
     2,
     Stream::Out,
     {"[ERROR] Not a regular MPEG file. Abort"},
     false},
    {"RandomBytes",
     [] { return RandomBytes(50000, 11); },
     {},
     TargetPlace::Fresh,
     2,
     Stream::Out,
     {"[INFO] SOURCE fle is not DAT format", "[ERROR] Not a regular MPEG file. Abort"},
     false},
    {"SourceOf2GiB",
     [] { return Cuttable(); },
     {},
     TargetPlace::Fresh,
     2,
     Stream::Out,
     {"[ERROR] SOURCE file is too large!"},
     false,
     std::int64_t{1} << 31},
    // 16 whole sectors and 976 bytes of the 17th sector's user data, then the end code.
    {"DatCutInTheMiddleOfASector",
     DatCutInSector,
     {},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] SOURCE file is DAT format.", "[INFO] Wrote 38164 bytes"},
     true},
    // Sectors are taken every 2352 bytes whatever they hold: 17 × 2324 + 4.
    {"DatWithGarbageSectorsConverted",
     DatWithGarbageSectors,
     {},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Wrote 39512 bytes"},
     true},
    // Frame 100 of 239 lands in garbage sector 7; the next I-picture sector is 10, at 44 + 10 × 2352.
    // Written: the 4648-byte lead-in, sectors 10 to 16, the end code.
    {"DatWithGarbageSectorsCut",
     DatWithGarbageSectors,
     {"--start", "100"},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Start Position: 23564", "[INFO] Wrote 20920 bytes"},
     true},
    {"MuxRateZero", MuxRateZero, {}, TargetPlace::Fresh, 3, Stream::Err, {"Floating point division by zero"}, false},
    // The first analysis of the program knows no mux rate yet.
    {"SequenceHeaderBeforeAnyPackHeader",
     SequenceBeforePack,
     {},
     TargetPlace::Fresh,
     3,
     Stream::Err,
     {"Floating point division by zero"},
     false},
    // Frame 100 of 270: estimate 16,564; the next I-picture pack is pack 5 at 8000 + 4 × 2324.
    // Written: 5018 bytes of pack and system header, the 334-byte first video packet
    // split at its GOP, 45,184 − 17,296 copied bytes, the end code.
    {"SystemHeaderLength5000",
     LongSystemHeader,
     {"--start", "100"},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Start Position: 17296", "[INFO] Wrote 33244 bytes"},
     true},
    // Frame 300 of 582: the search runs over the packet's filler to pack 5 at 60,036 + 4 × 2324.
    // Written: 30 header bytes, the video packet unchanged (60,006), 27,888 copied bytes, the end code.
    {"FirstVideoPacketOf60000Bytes",
     LongFirstVideoPacket,
     {"--start", "300"},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Start Position: 69332", "[INFO] Wrote 87928 bytes"},
     true},
    // Frame 100 of 236: pack 10 at 23,240. Written: 30 header bytes, the video packet
    // unchanged (224), 16,268 copied bytes, the end code.
    {"GopHeaderInTheLastSixBytesOfTheFirstVideoPacket",
     GopInLastSixBytes,
     {"--start", "100"},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Start Position: 23240", "[INFO] Wrote 16526 bytes"},
     true},
    {"StartFrameNotANumber",
     Cuttable,
     {"--start", "12a"},
     TargetPlace::Fresh,
     3,
     Stream::Err,
     {"'12a' is not a valid integer value"},
     false},
    {"EndFrameNotANumber",
     Cuttable,
     {"--end", ""},
     TargetPlace::Fresh,
     3,
     Stream::Err,
     {"'' is not a valid integer value"},
     false},
    // Nothing is copied: the 364-byte lead-in and the end code.
    {"EndBeforeStart",
     Cuttable,
     {"--start", "100", "--end", "50"},
     TargetPlace::Fresh,
     0,
     Stream::Out,
     {"[INFO] Start Position: 23240", "[INFO] Wrote 368 bytes"},
     true},
    {"SourceChosenAsTarget",
     Cuttable,
     {},
     TargetPlace::SameAsSource,
     3,
     Stream::Out,
     {"[ERROR] Error writting target file: {target}"},
     false},
    {"TargetInAMissingFolder",
     Cuttable,
     {},
     TargetPlace::MissingFolder,
     3,
     Stream::Out,
     {"[ERROR] Error writting target file: {target}"},
     false},
    // The write stops at the limit; the last four bytes that fit become the end code.
    {"TargetHitsTheFileSizeLimit",
     Cuttable,
     {},
     TargetPlace::SizeLimited,
     3,
     Stream::Out,
     {"[ERROR] Can't write TARGET file!", "[INFO] Wrote 16384 bytes"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Cli, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splicery::bad_input_test
