// Cut lists: the lines read into segments, the lines refused with their
// number and why, and lists written as they read back.
#include "join/cut_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace splicery {
namespace {

// Base folder handed to ParseCutList for relative sources: "a.mpg" comes back as "/lists/a.mpg",
// while "/v/b.mpg" stays as written. The expected paths below spell the folder out, so a change
// here has to be made there too.
const std::filesystem::path kFolder = "/lists";

PictureMark Picture(std::int64_t number) { return {PictureMark::Unit::Picture, number}; }
// Times are whole milliseconds: 1:02:03.004 is 3600000 + 2 * 60000 + 3 * 1000 + 4 = 3723004.
PictureMark Time(std::int64_t milliseconds) { return {PictureMark::Unit::Millisecond, milliseconds}; }

// An empty `last` stands for a line without a LAST field, a segment that runs to the end of its
// source.
Segment Of(SourceChoice source, PictureMark first, std::optional<PictureMark> last) {
  return {std::move(source), first, last};
}

// Takes either outcome, so that a failed ASSERT can print the parser's fault, or the number of
// segments read where a fault was expected.
std::string Listed(const std::variant<EditList, CutListFault>& parsed) {
  if (const auto* fault = std::get_if<CutListFault>(&parsed)) return fault->message;
  return std::to_string(std::get<EditList>(parsed).segments.size()) + " segments";
}

// `name` becomes the end of the GoogleTest name, so it must be unique within the table and hold
// only letters, digits and underscores.
struct GoodList {
  const char* name;
  std::string text;
  std::vector<Segment> segments;
};

class CutListReadTest : public ::testing::TestWithParam<GoodList> {};

TEST_P(CutListReadTest, ReadsTheSegments) {
  const auto parsed = ParseCutList(GetParam().text, kFolder);
  // Must be an ASSERT: std::get on the wrong alternative would throw instead of showing the
  // fault's message.
  ASSERT_TRUE(std::holds_alternative<EditList>(parsed)) << Listed(parsed);
  // Compares whole segments in order, so a wrong path, track, mark or unit, or lines swapped or
  // dropped, fails the row.
  EXPECT_EQ(std::get<EditList>(parsed).segments, GetParam().segments);
}

const SourceChoice kA{"/lists/a.mpg", {}};

// The rows on '#' and '\' are easiest to read with the C++ escapes undone. take\#12 is a file
// named take#12, but in d\\#3 the two backslashes make one, which leaves the '#' free to name
// track 3. In take#1.mpg more than digits follows the '#', so it stays in the name. The byte order
// mark is a literal of its own because the 'a' after it would otherwise be read as another hex
// digit of \xBF.
INSTANTIATE_TEST_SUITE_P(
    CutList, CutListReadTest,
    ::testing::Values(
        GoodList{"RelativeToTheFolder", "a.mpg\t0\t100\n", {Of(kA, Picture(0), Picture(100))}},
        GoodList{"AbsoluteKept", "/v/b.mpg\t5\t5", {Of({"/v/b.mpg", {}}, Picture(5), Picture(5))}},
        GoodList{"SubfolderRelative", "disc1/a.dat\t1\t2", {Of({"/lists/disc1/a.dat", {}}, Picture(1), Picture(2))}},
        GoodList{"ImageTrack", "disc.cue#2\t0\t10", {Of({"/lists/disc.cue", 2}, Picture(0), Picture(10))}},
        GoodList{"Times", "a.mpg\t0:00:01.500\t1:02:03.004", {Of(kA, Time(1500), Time(3723004))}},
        GoodList{"LongHours", "a.mpg\t123:59:59.999", {Of(kA, Time(123 * 3600000 + 3599999), {})}},
        // Only marks of one unit can be compared here; the join compares the others.
        GoodList{"MixedUnitsNotCompared", "a.mpg\t0:00:10.000\t5", {Of(kA, Time(10000), Picture(5))}},
        GoodList{"WithoutLastToTheEnd", "a.mpg\t120\n", {Of(kA, Picture(120), {})}},
        GoodList{"LargestPicture", "a.mpg\t0\t4294967295", {Of(kA, Picture(0), Picture(4294967295))}},
        GoodList{"LinesInOrder",
                 "b.mpg\t9\t10\na.mpg\t0\t1\nb.mpg\t0\t1\n",
                 {Of({"/lists/b.mpg", {}}, Picture(9), Picture(10)), Of(kA, Picture(0), Picture(1)),
                  Of({"/lists/b.mpg", {}}, Picture(0), Picture(1))}},
        GoodList{"Comments",
                 "# a header\n  # indented\n\t# after a tab\na.mpg\t0\t9 # trailing\na.mpg\t1\t2\t# after a tab\n",
                 {Of(kA, Picture(0), Picture(9)), Of(kA, Picture(1), Picture(2))}},
        GoodList{"HashInsideAName", "take#1.mpg\t0\t1", {Of({"/lists/take#1.mpg", {}}, Picture(0), Picture(1))}},
        GoodList{"EscapedHashIsNoTrack", "take\\#12\t0\t1", {Of({"/lists/take#12", {}}, Picture(0), Picture(1))}},
        GoodList{"EscapedHashIsNoComment", "a \\#1.mpg\t0\t1", {Of({"/lists/a #1.mpg", {}}, Picture(0), Picture(1))}},
        GoodList{"EscapedBackslashBeforeATrack", "d\\\\#3\t0\t1", {Of({"/lists/d\\", 3}, Picture(0), Picture(1))}},
        GoodList{"OtherBackslashesStay", "a\\b\\\t0\t1", {Of({"/lists/a\\b\\", {}}, Picture(0), Picture(1))}},
        GoodList{"EscapedSpacesAndBreaks", "\\sa\\tb\\nc\\s\t0", {Of({"/lists/ a\tb\nc ", {}}, Picture(0), {})}},
        GoodList{"SpacesAroundFields", " a.mpg \t 0 \t 10 ", {Of(kA, Picture(0), Picture(10))}},
        GoodList{"ByteOrderMarkCrlfAndBlankLines",
                 "\xEF\xBB\xBF"
                 "a.mpg\t0\t1\r\n\r\n \t \r\n/v/b.mpg\t2\t3\r\n",
                 {Of(kA, Picture(0), Picture(1)), Of({"/v/b.mpg", {}}, Picture(2), Picture(3))}},
        GoodList{
            "Utf8Name", "Fran\xC3\xA7ois.dat\t3\t4", {Of({"/lists/Fran\xC3\xA7ois.dat", {}}, Picture(3), Picture(4))}}),
    [](const auto& info) { return info.param.name; });

// `line` counts from 1 and includes comments and blank lines; it is 0 when the fault belongs to
// the whole list, as when no segment is found.
struct BadList {
  const char* name;
  std::string text;
  int line;
  std::string message;
};

class CutListFaultTest : public ::testing::TestWithParam<BadList> {};

// The message is compared in full, so rewording a fault in the parser means changing these rows as
// well.
TEST_P(CutListFaultTest, RefusesTheLineSayingWhy) {
  const auto parsed = ParseCutList(GetParam().text, kFolder);
  ASSERT_TRUE(std::holds_alternative<CutListFault>(parsed)) << GetParam().name;
  EXPECT_EQ(std::get<CutListFault>(parsed).line, GetParam().line);
  EXPECT_EQ(std::get<CutListFault>(parsed).message, GetParam().message);
}

// These endings are std::string, not char arrays, so that a row can join them to a literal with +.
// Each starts with a space because the quoted field or the field count comes right before it.
const std::string kNotAMark = " is neither a picture number nor a time (h:mm:ss.mmm)";
const std::string kFieldCount = " where SOURCE<TAB>FIRST<TAB>LAST or SOURCE<TAB>FIRST are needed (tabs separate them)";
const std::string kNoSuchTrack = " names a track no disc has: tracks are 1 to 99";

// Several rows sit one step past what the table above accepts: 4294967296 after the largest
// picture, or 60 where 59 is the last minute or second. The NUL row gives its length, 7, because a
// std::string made from the bare literal would end after the "a". In CommentTakesTheFields the '#'
// after a space swallows the tabs behind it, which leaves one field.
INSTANTIATE_TEST_SUITE_P(
    CutList, CutListFaultTest,
    ::testing::Values(
        BadList{"Word", "a.mpg\t0\tabc", 1, "Cut list line 1: \"abc\"" + kNotAMark},
        BadList{"LineCountsCommentsAndBlanks", "# c\n\na.mpg\t0\t1\nb.mpg\tx\t1\n", 4,
                "Cut list line 4: \"x\"" + kNotAMark},
        BadList{"LineCountWithCrlf", "a.mpg\t0\t1\r\na.mpg\t1\tq\r\n", 2, "Cut list line 2: \"q\"" + kNotAMark},
        BadList{"Negative", "a.mpg\t-5\t1", 1, "Cut list line 1: \"-5\"" + kNotAMark},
        BadList{"Signed", "a.mpg\t+5\t9", 1, "Cut list line 1: \"+5\"" + kNotAMark},
        BadList{"PictureTooLarge", "a.mpg\t4294967296", 1, "Cut list line 1: \"4294967296\"" + kNotAMark},
        BadList{"EmptyFirst", "a.mpg\t\t9", 1, "Cut list line 1: \"\"" + kNotAMark},
        BadList{"SixtyMinutes", "a.mpg\t0:60:00.000", 1, "Cut list line 1: \"0:60:00.000\"" + kNotAMark},
        BadList{"SixtySeconds", "a.mpg\t0:00:60.000", 1, "Cut list line 1: \"0:00:60.000\"" + kNotAMark},
        BadList{"TwoDigitMilliseconds", "a.mpg\t0:00:01.50", 1, "Cut list line 1: \"0:00:01.50\"" + kNotAMark},
        BadList{"OneDigitMinutes", "a.mpg\t1:2:03.000", 1, "Cut list line 1: \"1:2:03.000\"" + kNotAMark},
        BadList{"MinutesAndSecondsOnly", "a.mpg\t1:05.250", 1, "Cut list line 1: \"1:05.250\"" + kNotAMark},
        BadList{"NoHours", "a.mpg\t:00:05.250", 1, "Cut list line 1: \":00:05.250\"" + kNotAMark},
        BadList{"DecimalComma", "a.mpg\t0:00:05,250", 1, "Cut list line 1: \"0:00:05,250\"" + kNotAMark},
        BadList{"SpacesForTabs", "a.mpg 0 100", 1, "Cut list line 1: 1 field" + kFieldCount},
        BadList{"CommentTakesTheFields", "a.mpg #\t0\t1", 1, "Cut list line 1: 1 field" + kFieldCount},
        BadList{"FourFields", "a.mpg\t0\t1\t2", 1, "Cut list line 1: 4 fields" + kFieldCount},
        BadList{"FirstAfterLast", "a.mpg\t200\t100", 1, "Cut list line 1: FIRST \"200\" is after LAST \"100\""},
        BadList{"TimeAfterTime", "a.mpg\t0:01:00.000\t0:00:59.999", 1,
                "Cut list line 1: FIRST \"0:01:00.000\" is after LAST \"0:00:59.999\""},
        BadList{"TrackZero", "x\t0\t1\ndisc.cue#0\t0\t1", 2, "Cut list line 2: \"disc.cue#0\"" + kNoSuchTrack},
        BadList{"TrackPastTheLast", "disc.cue#100\t0\t1", 1, "Cut list line 1: \"disc.cue#100\"" + kNoSuchTrack},
        BadList{"NoSource", "\t0\t1", 1, "Cut list line 1: \"\" names no file"},
        BadList{"NulInTheSource", std::string("a\0b\t0\t1", 7), 1, "Cut list line 1: the source holds a NUL byte"},
        // Quoted texts are cut short, never inside a UTF-8 character (é is two bytes at 59 and 60).
        BadList{"LongTextCutShort", "a.mpg\t" + std::string(59, '1') + "\xC3\xA9" + std::string(40, '2'), 1,
                "Cut list line 1: \"" + std::string(59, '1') + "...\"" + kNotAMark},
        BadList{"Empty", "", 0, "Cut list: no segment"},
        BadList{"OnlyCommentsAndBlanks", "\xEF\xBB\xBF# nothing\r\n\r\n  \n", 0, "Cut list: no segment"}),
    [](const auto& info) { return info.param.name; });

// Written and read back: names that need escapes, tracks, both units and open ends.
TEST(CutList, WrittenListsReadBackEqual) {
  // Each name would read back differently if written raw: "/v/take#12" would become track 12 of
  // "/v/take", and the backslash that ends a name before "#99" would escape the '#'. The times
  // from 360000000 are 100 hours, so the hours need three digits.
  const EditList list{{
      Of({"/v/a.mpg", {}}, Picture(0), Picture(100)),
      Of({"/v/disc.cue", 2}, Time(3723004), {}),
      Of({"/v/My Movie (1).mpg", {}}, Time(0), Picture(4294967295)),
      Of({"/v/take#12", {}}, Picture(7), Picture(7)),
      Of({"/v/with \\#1 and \\", 99}, Time(360000000), Time(360000001)),
      Of({"/v/ leading and trailing ", {}}, Picture(1), {}),
      Of({"/v/tab\there\nand\rbreaks", {}}, Picture(2), Picture(3)),
      Of({"/v/#", {}}, Picture(0), {}),
  }};
  // The sources are absolute, so this other folder must not show in the result; a path written
  // without its leading slash would land under it and fail the comparison.
  const auto parsed = ParseCutList(CutListText(list), "/elsewhere");
  ASSERT_TRUE(std::holds_alternative<EditList>(parsed)) << Listed(parsed) << "\n" << CutListText(list);
  EXPECT_EQ(std::get<EditList>(parsed), list) << CutListText(list);
}

TEST(CutList, WritesNumbersAsNumbersAndTimesAsTimes) {
  const EditList list{{Of({"/v/a.mpg", {}}, Picture(12), Time(3723004)), Of({"/v/a.mpg", {}}, Time(5), {})}};
  const std::string text = CutListText(list);
  // The hours take one digit here and the other parts are padded with zeros, so 5 ms is
  // 0:00:00.005. The open end writes no second tab. Searching rather than comparing the whole text
  // lets other lines stand around these two, which must still follow each other directly.
  EXPECT_NE(text.find("/v/a.mpg\t12\t1:02:03.004\n/v/a.mpg\t0:00:00.005\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace splicery
