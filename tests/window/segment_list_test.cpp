// Page 2's segment list without the widgets: the rows moved and removed, the
// row after each change, what each row says at the rates known and when NEXT
// may go on.
#include "rules/segment_list.h"

#include <QtTest>

#include "optional_meta_types.h"
#include "rules/segment_row_text.h"
#include "test_suites.h"

using splicery::PictureMark;
using splicery::PictureRate;
using splicery::Segment;
using splicery::SourceChoice;

// QTest::addColumn and QFETCH carry values by Qt metatype, so a type of the program's own has to
// be declared before a test table can use it as a column.
Q_DECLARE_METATYPE(Segment)
Q_DECLARE_METATYPE(std::optional<PictureRate>)

namespace {

// Up and Down share one path through the test, as both give back a row that can be compared with
// the row asked for. Remove takes its own.
enum class Change { Up, Down, Remove };

// Rows told apart by their first picture: 0, 1, 2, ...
SegmentList ListOfRows(int rows) {
  SegmentList list;
  // Row n runs from picture n to n + 10, so three rows are 0-10, 1-11 and 2-12. No two rows start
  // alike, and a count of 0 gives an empty list.
  for (int row = 0; row < rows; ++row) list.Add(SegmentList::RangeSegment({"a.mpg", {}}, row, row + 10));
  return list;
}

// Reads the bare value and ignores the unit, so it suits lists whose segments start at a picture,
// as those of ListOfRows do. The values come in list order, which makes a move or a removal
// visible.
QList<int> FirstPictures(const SegmentList& list) {
  QList<int> firsts;
  for (const Segment& segment : list.List().segments) firsts << static_cast<int>(segment.first.value);
  return firsts;
}

// A mark is a number with its unit, and the same number means different places in the two units:
// 500 ms is half a second in, while picture 500 at 25 pictures a second is 20 seconds in.
PictureMark Millisecond(std::int64_t value) { return {PictureMark::Unit::Millisecond, value}; }
PictureMark Picture(std::int64_t value) { return {PictureMark::Unit::Picture, value}; }

// Pictures a second as numerator and denominator: 25/1 makes a picture last 40 ms, 30000/1001
// about 33.37 ms. The fraction keeps the second rate exact.
constexpr PictureRate kPal{25, 1};
constexpr PictureRate kNtsc{30000, 1001};

}  // namespace

// The macro specialises a Qt template and has to stand at global scope, so it comes after the
// unnamed namespace that defines Change.
Q_DECLARE_METATYPE(Change)

class SegmentListTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest pairs a test with the slot of the same name ending in _data and runs the test once for
  // each row that slot adds. Renaming one means renaming the other.
  void ChangesKeepTheOtherRows_data();
  void ChangesKeepTheOtherRows();
  void AddedSegmentsGoToTheEnd();
  void RowTextNamesSourceAndPictures_data();
  void RowTextNamesSourceAndPictures();
  void RatesBelongToTheirSource();
  void MissingSourcesAreSaidSo();
  void NextFollowsTheRangeOnlyWithoutSegments_data();
  void NextFollowsTheRangeOnlyWithoutSegments();
};

void SegmentListTest::ChangesKeepTheOtherRows_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<Change>("change");
  QTest::addColumn<int>("row");
  QTest::addColumn<QList<int>>("order");
  QTest::addColumn<std::optional<int>>("row_after");
  // The row given back follows the segment that moved: segment 1 goes from row 1 to row 0, and the
  // answer is 0.
  QTest::newRow("up from the middle") << 3 << Change::Up << 1 << QList<int>{1, 0, 2} << std::optional(0);
  QTest::newRow("up from the last") << 3 << Change::Up << 2 << QList<int>{0, 2, 1} << std::optional(1);
  QTest::newRow("up from the first stays") << 3 << Change::Up << 0 << QList<int>{0, 1, 2} << std::optional(0);
  QTest::newRow("down from the first") << 3 << Change::Down << 0 << QList<int>{1, 0, 2} << std::optional(1);
  QTest::newRow("down from the last stays") << 3 << Change::Down << 2 << QList<int>{0, 1, 2} << std::optional(2);
  // A move that can't be done leaves the list alone and gives the row back as it came, even one
  // outside the list such as -1 or, with three rows, 3.
  QTest::newRow("up with no row") << 3 << Change::Up << -1 << QList<int>{0, 1, 2} << std::optional(-1);
  QTest::newRow("down past the rows") << 3 << Change::Down << 3 << QList<int>{0, 1, 2} << std::optional(3);
  QTest::newRow("remove the first") << 3 << Change::Remove << 0 << QList<int>{1, 2} << std::optional(0);
  // The row number stays and now names the segment that moved up into the gap: after row 1 goes
  // from 0, 1, 2, row 1 holds segment 2.
  QTest::newRow("remove the middle") << 3 << Change::Remove << 1 << QList<int>{0, 2} << std::optional(1);
  QTest::newRow("remove the last selects the new last")
      << 3 << Change::Remove << 2 << QList<int>{0, 1} << std::optional(1);
  QTest::newRow("remove the only row") << 1 << Change::Remove << 0 << QList<int>{} << std::optional<int>();
  // A removal outside the list changes nothing and answers with no row, where a move would answer
  // with the row asked for. Removing the only row answers the same way, so an empty answer doesn't
  // tell whether a row went.
  QTest::newRow("remove no row") << 2 << Change::Remove << -1 << QList<int>{0, 1} << std::optional<int>();
  QTest::newRow("remove past the rows") << 2 << Change::Remove << 2 << QList<int>{0, 1} << std::optional<int>();
}

void SegmentListTest::ChangesKeepTheOtherRows() {
  QFETCH(int, rows);
  QFETCH(Change, change);
  QFETCH(int, row);
  QFETCH(QList<int>, order);
  QFETCH(std::optional<int>, row_after);
  SegmentList list = ListOfRows(rows);
  // Asked before the change, so that the answer is about the row where it still stands.
  const bool could_move = change == Change::Up ? list.CanMoveUp(row) : list.CanMoveDown(row);
  std::optional<int> after;
  if (change == Change::Remove) {
    after = list.Remove(row);
  } else {
    after = change == Change::Up ? list.MoveUp(row) : list.MoveDown(row);
    // A move that gives back the same row did nothing, so CanMoveUp and CanMoveDown have to agree
    // with it: for row 0 moved up, both sides are false. An empty answer would count as different
    // from the row.
    QCOMPARE(could_move, after != row);
  }
  QCOMPARE(FirstPictures(list), order);
  QCOMPARE(after, row_after);
  QCOMPARE(list.IsEmpty(), order.isEmpty());
}

void SegmentListTest::AddedSegmentsGoToTheEnd() {
  SegmentList list;
  QVERIFY(list.IsEmpty());
  list.Add(SegmentList::RangeSegment({"a.mpg", {}}, 120, 4810));
  list.Add(SegmentList::WholeSource({"disc.cue", 2}));
  QCOMPARE(list.Count(), 2);
  // The extra parentheses keep the commas inside the braces from being read by the preprocessor as
  // further arguments of QCOMPARE.
  QCOMPARE(list.List().segments[0],
           (Segment{{"a.mpg", {}}, {PictureMark::Unit::Picture, 120}, PictureMark{PictureMark::Unit::Picture, 4810}}));
  // A whole source is stored as picture 0 with no last mark; the missing mark means to the end, so
  // no length has to be known.
  QCOMPARE(list.List().segments[1], (Segment{{"disc.cue", 2}, {PictureMark::Unit::Picture, 0}, std::nullopt}));
  QCOMPARE(list.RowTexts(),
           (QStringList{"a.mpg: pictures 120-4810", "disc.cue#2: pictures 0 to the end, 0:00:00.000 to the end"}));

  list.Replace({});
  QVERIFY(list.IsEmpty());
  QVERIFY(list.RowTexts().isEmpty());
}

void SegmentListTest::RowTextNamesSourceAndPictures_data() {
  QTest::addColumn<Segment>("segment");
  QTest::addColumn<std::optional<PictureRate>>("rate");
  QTest::addColumn<QString>("text");
  const std::optional<PictureRate> unknown;
  QTest::newRow("file, folders left out")
      << SegmentList::RangeSegment({"/home/u/vcd/AVSEQ01.DAT", {}}, 120, 4810) << std::optional(kNtsc)
      << "AVSEQ01.DAT: pictures 120-4810, 0:00:04.004-0:02:40.494";
  // At 25 pictures a second picture 9 is shown at 9 / 25 = 0.360 s. The track follows the file
  // name after a #.
  QTest::newRow("image track") << SegmentList::RangeSegment({"/discs/film.cue", 3}, 0, 9) << std::optional(kPal)
                               << "film.cue#3: pictures 0-9, 0:00:00.000-0:00:00.360";
  QTest::newRow("pictures, rate unknown")
      << SegmentList::RangeSegment({"a.mpg", {}}, 120, 4810) << unknown << "a.mpg: pictures 120-4810";
  QTest::newRow("whole source") << SegmentList::WholeSource({"b.mpg", {}}) << std::optional(kPal)
                                << "b.mpg: pictures 0 to the end, 0:00:00.000 to the end";
  // The first picture is shown at the start, whatever the rate.
  QTest::newRow("whole source, rate unknown")
      << SegmentList::WholeSource({"b.mpg", {}}) << unknown << "b.mpg: pictures 0 to the end, 0:00:00.000 to the end";
  QTest::newRow("from a later picture to the end, rate unknown")
      << Segment{{"b.mpg", {}}, Picture(300), std::nullopt} << unknown << "b.mpg: pictures 300 to the end";
  // A time stands for the picture shown then, and that picture's own time is shown.
  QTest::newRow("times") << Segment{{"b.mpg", {}}, Millisecond(61'005), Millisecond(3'723'450)} << std::optional(kPal)
                         << "b.mpg: pictures 1525-93086, 0:01:01.000-1:02:03.440";
  // The same marks as in the row above. There 61.005 s x 25 = 1525.125 gives picture 1525, whose
  // own time is 61.000 s. Without a rate no picture can be worked out, so the times appear as they
  // were given.
  QTest::newRow("times, rate unknown") << Segment{{"b.mpg", {}}, Millisecond(61'005), Millisecond(3'723'450)} << unknown
                                       << "b.mpg: 0:01:01.005-1:02:03.450";
  QTest::newRow("time to the end, rate unknown")
      << Segment{{"b.mpg", {}}, Millisecond(999), std::nullopt} << unknown << "b.mpg: 0:00:00.999 to the end";
  // Time 0 stays a time here, although picture 0 can be given a time without a rate.
  QTest::newRow("from the start by time, rate unknown")
      << Segment{{"b.mpg", {}}, Millisecond(0), Millisecond(2'000)} << unknown << "b.mpg: 0:00:00.000-0:00:02.000";
  // Each end is turned into the other unit: picture 120 / 25 = 4.800 s, and 20 s x 25 = picture
  // 500.
  QTest::newRow("picture to a time") << Segment{{"b.mpg", {}}, Picture(120), Millisecond(20'000)} << std::optional(kPal)
                                     << "b.mpg: pictures 120-500, 0:00:04.800-0:00:20.000";
  // With mixed units and no rate neither end can be converted, so each is named in its own unit.
  QTest::newRow("picture to a time, rate unknown")
      << Segment{{"b.mpg", {}}, Picture(120), Millisecond(20'000)} << unknown << "b.mpg: picture 120 to 0:00:20.000";
  QTest::newRow("time to a picture, rate unknown")
      << Segment{{"b.mpg", {}}, Millisecond(4'800), Picture(500)} << unknown << "b.mpg: 0:00:04.800 to picture 500";
  // A source's path is held as bytes in the encoding of file names, so the row text has to decode
  // it to show the name as typed.
  QTest::newRow("non-ASCII name") << SegmentList::WholeSource({QFile::encodeName("/v/影片.mpg").toStdString(), {}})
                                  << unknown << "影片.mpg: pictures 0 to the end, 0:00:00.000 to the end";
}

void SegmentListTest::RowTextNamesSourceAndPictures() {
  QFETCH(Segment, segment);
  QFETCH(std::optional<PictureRate>, rate);
  QFETCH(QString, text);
  QCOMPARE(SegmentRowText(segment, rate), text);
}

// A rate is a source's: another file, or another track of the same image,
// shows no times by it. A rate learned again replaces the old; a list put
// in the place of the rows keeps them.
void SegmentListTest::RatesBelongToTheirSource() {
  SegmentList list;
  list.Add(SegmentList::RangeSegment({"a.mpg", {}}, 25, 50));
  list.Add(SegmentList::RangeSegment({"disc.cue", 2}, 25, 50));
  list.Add(SegmentList::RangeSegment({"disc.cue", 3}, 25, 50));
  // Picture 25 falls at 25 x 1001 / 30000 = 0.834 s and picture 50 at 1.668 s. Track 3 is given no
  // rate, so its row shows no times although track 2 of the same image has one.
  list.KnowRate({"a.mpg", {}}, kNtsc);
  list.KnowRate({"disc.cue", 2}, kPal);
  QCOMPARE(list.RowTexts(),
           (QStringList{"a.mpg: pictures 25-50, 0:00:00.834-0:00:01.668",
                        "disc.cue#2: pictures 25-50, 0:00:01.000-0:00:02.000", "disc.cue#3: pictures 25-50"}));
  list.KnowRate({"a.mpg", {}}, kPal);
  // A copy of the rows, which outlasts the emptying of the list. The times are still there once
  // the rows are back, so the rates don't go with the rows.
  const splicery::EditList rows = list.List();
  list.Replace({});
  list.Replace(rows);
  QCOMPARE(list.RowTexts()[0], "a.mpg: pictures 25-50, 0:00:01.000-0:00:02.000");
}

// Only a row whose file is not there: a folder by the name is no source either.
void SegmentListTest::MissingSourcesAreSaidSo() {
  QTemporaryDir folder;
  const auto source = [&](const QString& name) -> SourceChoice {
    return {QFile::encodeName(folder.filePath(name)).toStdString(), {}};
  };
  QFile here(folder.filePath("here.mpg"));
  // Opening for writing creates the file. It stays empty, as its being there is what counts.
  QVERIFY(here.open(QIODevice::WriteOnly));
  QVERIFY(QDir(folder.path()).mkdir("folder.mpg"));
  SegmentList list;
  QVERIFY(!list.HasMissingSource());
  list.Add(SegmentList::WholeSource(source("here.mpg")));
  QVERIFY(!list.HasMissingSource());
  list.Add(SegmentList::RangeSegment(source("gone.mpg"), 0, 9));
  list.Add(SegmentList::WholeSource(source("folder.mpg")));
  // One flag for each row, in row order.
  QCOMPARE(list.MissingSources(), (std::vector<bool>{false, true, true}));
  QVERIFY(list.HasMissingSource());
  // A known rate still gives times for a file that is gone; the note about the missing file is
  // added after them.
  list.KnowRate(source("gone.mpg"), kPal);
  QCOMPARE(list.ShownRowTexts(),
           (QStringList{"here.mpg: pictures 0 to the end, 0:00:00.000 to the end",
                        "gone.mpg: pictures 0-9, 0:00:00.000-0:00:00.360  (no such file)",
                        "folder.mpg: pictures 0 to the end, 0:00:00.000 to the end  (no such file)"}));
}

void SegmentListTest::NextFollowsTheRangeOnlyWithoutSegments_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<bool>("range_writable");
  QTest::addColumn<bool>("next");
  QTest::newRow("no segments, range writable") << 0 << true << true;
  QTest::newRow("no segments, empty range") << 0 << false << false;
  // One segment is enough to go on, and the range on the page no longer counts.
  QTest::newRow("segments, empty range") << 1 << false << true;
  QTest::newRow("segments, range writable") << 2 << true << true;
}

void SegmentListTest::NextFollowsTheRangeOnlyWithoutSegments() {
  QFETCH(int, rows);
  QFETCH(bool, range_writable);
  QFETCH(bool, next);
  QCOMPARE(ListOfRows(rows).NextMayGoOn(range_writable), next);
}

SPLICERY_TEST_SUITE(SegmentListTest, kCore)
#include "segment_list_test.moc"
