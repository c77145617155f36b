// An exact range as a segment names it: the index's pictures, the end kept
// to the last of them.
#include "rules/indexed_range.h"

#include <QtTest>

#include "test_suites.h"

// The data table carries each cell by its meta type, so the optional is declared under the very
// spelling that addColumn and QFETCH use.
Q_DECLARE_METATYPE(std::optional<IndexedRange>)

class IndexedRangeTest : public QObject {
  Q_OBJECT

 private slots:
  void ExactRangeKeepsToTheIndex_data();
  void ExactRangeKeepsToTheIndex();
};

void IndexedRangeTest::ExactRangeKeepsToTheIndex_data() {
  QTest::addColumn<int>("pictures");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<std::optional<IndexedRange>>("range");
  QTest::newRow("within") << 100 << 10 << 20 << std::optional(IndexedRange{10, 20});
  QTest::newRow("one picture") << 100 << 7 << 7 << std::optional(IndexedRange{7, 7});
  // Pictures count from 0, so an end equal to the count of 100 is kept to 99.
  QTest::newRow("end at the count") << 100 << 0 << 100 << std::optional(IndexedRange{0, 99});
  QTest::newRow("end far past the count") << 100 << 50 << 100000 << std::optional(IndexedRange{50, 99});
  // Only the end is brought back to the index. A start of 100 names none of the pictures 0 to 99,
  // so there is no range.
  QTest::newRow("start at the count") << 100 << 100 << 100 << std::optional<IndexedRange>();
  // Reversed ends give no range; they are not swapped.
  QTest::newRow("start after end") << 100 << 20 << 10 << std::optional<IndexedRange>();
  QTest::newRow("negative start") << 100 << -1 << 10 << std::optional<IndexedRange>();
  QTest::newRow("no pictures") << 0 << 0 << 0 << std::optional<IndexedRange>();
}

void IndexedRangeTest::ExactRangeKeepsToTheIndex() {
  QFETCH(int, pictures);
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(std::optional<IndexedRange>, range);
  splicery::PictureIndex index;
  // The rows depend on how many pictures there are, not on what they hold, so all entries are
  // alike.
  index.pictures.assign(static_cast<std::size_t>(pictures), {0, 0, splicery::PictureCodingType::Intra});
  QCOMPARE(ExactIndexedRange(index, start, end), range);
}

SPLICERY_TEST_SUITE(IndexedRangeTest, kCore)
#include "indexed_range_test.moc"
