// cut's --start and --end take a time, h:mm:ss.mmm, as the frame shown
// then: the cut is the one of those frame numbers, line for line and byte
// for byte. Texts that are no such time go to the cut as given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bad_sources.h"
#include "cli_process.h"
#include "temp_file.h"

namespace splicery {
namespace {

struct TimeMarkCase {
  const char* name;
  std::string start_time;
  std::string end_time;
  // The frames at the stream's 30000/1001 pictures a second.
  std::string start_frame;
  std::string end_frame;
};

class TimeMarkTest : public ::testing::TestWithParam<TimeMarkCase> {};

TEST_P(TimeMarkTest, TimeCutsAsItsFrame) {
  const TimeMarkCase& mark = GetParam();
  TempFolder folder;
  const std::string source = folder.Write("source.mpg", bad_source::Cuttable());
  const std::string by_time = folder.Path("by-time.mpg");
  const std::string by_frame = folder.Path("by-frame.mpg");
  const CliResult timed = RunCli({"cut", source, by_time, "--start", mark.start_time, "--end", mark.end_time}, folder);
  const CliResult framed =
      RunCli({"cut", source, by_frame, "--start", mark.start_frame, "--end", mark.end_frame}, folder);
  ASSERT_EQ(timed.status, 0) << timed.out << timed.err;
  ASSERT_EQ(framed.status, 0) << framed.out << framed.err;
  std::string timed_out = timed.out;
  for (std::size_t at = timed_out.find(by_time); at != std::string::npos; at = timed_out.find(by_time)) {
    timed_out.replace(at, by_time.size(), by_frame);
  }
  EXPECT_EQ(timed_out, framed.out);
  EXPECT_EQ(TempFolder::Read(by_time), TempFolder::Read(by_frame));
}

const TimeMarkCase kTimeMarkCases[] = {
    {"WholeSeconds", "0:00:02.000", "0:00:06.000", "59", "179"},
    // Frame 61 is shown from 2035.37 ms on: 2.035 is still frame 60's.
    {"WithinAFrame", "0:00:02.035", "0:00:06.040", "60", "181"},
    {"FromTheStart", "0:00:00.000", "0:00:07.800", "0", "233"},
};

INSTANTIATE_TEST_SUITE_P(Cli, TimeMarkTest, ::testing::ValuesIn(kTimeMarkCases),
                         [](const ::testing::TestParamInfo<TimeMarkCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace splicery
