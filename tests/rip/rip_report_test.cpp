/*
 * Takes a rip report through a full round: entries are written as JSON, the finished tracks are
 * parsed back, and one parsed line goes into a second report that is written and parsed again. The
 * writer and the reader are thus held to each other, as well as to fixed pieces of text.
 */
#include "rip/rip_report.h"

#include <gtest/gtest.h>

#include "disc/sector_check.h"

namespace splicery {
namespace {

// Derives the values from the number so that tracks can be told apart: track 3 gets 1003 bytes and
// a hash of 64 times 'd'. The file name pattern suits single-digit results.
TrackEntry Track(int number, const std::string& output) {
  TrackEntry track;
  track.track = number;
  track.file = "AVSEQ0" + std::to_string(number - 1) + ".DAT";
  track.output = output;
  track.chapters = output + ".chapters.txt";
  track.bytes = 1000 + number;
  track.sha256 = std::string(64, static_cast<char>('a' + number));
  track.sectors = 160;
  return track;
}

// A resumed rip reads back what the report says of each finished track, and
// writes a skipped track's line again as it was.
TEST(RipReportTest, ReadsBackEachFinishedTrackAndKeepsItsLine) {
  RipReport report;
  report.image = "/discs/a \"b\".cue";
  // The quotes, backslash and tab must be escaped in the JSON and come back unchanged below.
  report.tracks.push_back(Track(2, "odd \"name\" \\ \t.mpg"));
  report.tracks.push_back(Track(3, "plain.mpg"));
  report.tracks.back().empty_sectors = 45;
  report.tracks.back().damage.push_back({7, 767, kEdcMismatch, 0, PictureSpan{0, 1}, PictureRate{25, 1}, false});
  // With no place in the output, the last flag picks the wording: false gives "before the first
  // pack", true "after the stream's end".
  report.tracks.back().damage.push_back({8, 768, kBrokenSync, std::nullopt, std::nullopt, std::nullopt, false});
  report.tracks.back().damage.push_back({150, 910, kEdcMismatch, std::nullopt, std::nullopt, std::nullopt, true});
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("\"damaged_sectors\": 3,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\": \"sector 7: user data fails its check value; pictures 0-1, "
                      "0:00:00.000-0:00:00.080\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"text\": \"sector 8: sync pattern broken; before the first pack, not in the output\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"text\": \"sector 150: user data fails its check value; after the stream's end, not in the "
                      "output\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"sectors\": 160, \"empty_sectors_after_end\": 45,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"output_bytes\": null"), std::string::npos);

  const std::map<int, FinishedOutput> finished = FinishedOutputs(json);
  // Stops here if a track is missing, since at() would throw.
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished.at(2).output, "odd \"name\" \\ \t.mpg");
  EXPECT_EQ(finished.at(2).bytes, 1002);
  EXPECT_EQ(finished.at(3).sha256, std::string(64, 'd'));

  RipReport resumed;
  resumed.tracks.push_back(Track(2, "new.mpg"));
  TrackEntry kept;
  kept.track = 3;
  kept.kept_line = finished.at(3).line;
  resumed.tracks.push_back(kept);
  // This entry's damage list is empty, so the count of 3 comes from the kept line.
  EXPECT_EQ(DamagedSectorCount(resumed.tracks.back()), 3u);
  const std::string again = ReportJson(resumed);
  EXPECT_NE(again.find("    " + finished.at(3).line + "\n"), std::string::npos) << again;
  EXPECT_NE(again.find("\"damaged_sectors\": 3,"), std::string::npos);
  EXPECT_EQ(FinishedOutputs(again).at(3).line, finished.at(3).line);
  EXPECT_TRUE(FinishedOutputs("not a report").empty());
}

}  // namespace
}  // namespace splicery
