// The editor's rules that need no widget: which thumbnails the strip shows,
// where its picture tip goes, when a playback's pictures are due, and the
// words for a picture.
#include <QtTest>

#include "rules/hover_tip_place.h"
#include "rules/playback_schedule.h"
#include "rules/strip_cells.h"
#include "rules/strip_picture_text.h"
#include "test_suites.h"

using Places = std::vector<StripPlace>;
using Pictures = QList<std::uint32_t>;
using Lefts = QList<int>;

class EditorRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void StripTilesFitSideBySide_data();
  void StripTilesFitSideBySide();
  void TipStaysOnScreenOffThePointerAndTheToolTip_data();
  void TipStaysOnScreenOffThePointerAndTheToolTip();
  void PicturesFallDueAtTheRate();
  void ALatePictureStartsTheScheduleAgain();
  void PictureTextNamesNumberTypeAndTime_data();
  void PictureTextNamesNumberTypeAndTime();
};

Q_DECLARE_METATYPE(Places)

// Thumbnails 10 wide over a strip 45 wide: four cells, [0, 11), [11, 22),
// [22, 33) and [33, 45), the thumbnails spread from end to end; picture
// numbers tell the places apart.
void EditorRulesTest::StripTilesFitSideBySide_data() {
  QTest::addColumn<Places>("places");
  QTest::addColumn<Pictures>("not_ready");
  QTest::addColumn<Pictures>("pictures");
  QTest::addColumn<Lefts>("lefts");
  QTest::newRow("one a cell") << Places{{1, 3}, {2, 14}, {3, 22}, {4, 38}} << Pictures{} << Pictures{1, 2, 3, 4}
                              << Lefts{0, 11, 23, 35};
  QTest::newRow("many a cell: nearest the centre")
      << Places{{1, 0}, {2, 4}, {3, 9}, {4, 12}, {5, 16}, {6, 19}} << Pictures{} << Pictures{2, 5} << Lefts{0, 11};
  QTest::newRow("cells with none stay empty")
      << Places{{1, 5}, {2, 27}} << Pictures{} << Pictures{1, 2} << Lefts{0, 23};
  QTest::newRow("not ready: the next nearest")
      << Places{{1, 4}, {2, 6}, {3, 15}} << Pictures{1, 3} << Pictures{2} << Lefts{0};
  // The room left over is not a band left empty: the last thumbnail ends at the strip's end.
  QTest::newRow("at the strip's right end") << Places{{1, 44}} << Pictures{} << Pictures{1} << Lefts{35};
}

void EditorRulesTest::StripTilesFitSideBySide() {
  QFETCH(Places, places);
  QFETCH(Pictures, not_ready);
  QFETCH(Pictures, pictures);
  QFETCH(Lefts, lefts);
  const std::vector<StripTile> tiles =
      StripTiles(places, 45, 10, [&](std::uint32_t picture) { return !not_ready.contains(picture); });
  Pictures shown;
  Lefts at;
  for (const StripTile& tile : tiles) {
    shown.append(tile.picture);
    at.append(tile.left);
  }
  QCOMPARE(shown, pictures);
  QCOMPARE(at, lefts);
}

// A screen 1000 x 800 and a tip 150 x 100; Qt's tooltip, 30 high, hangs
// from 16 below the pointer.
void EditorRulesTest::TipStaysOnScreenOffThePointerAndTheToolTip_data() {
  QTest::addColumn<QPoint>("pointer");
  QTest::addColumn<QPoint>("place");
  QTest::newRow("room above and right: above and right") << QPoint(500, 400) << QPoint(512, 288);
  QTest::newRow("at the right edge: to the left") << QPoint(990, 400) << QPoint(828, 288);
  QTest::newRow("at the top: below the tooltip") << QPoint(500, 50) << QPoint(512, 102);
  QTest::newRow("at the left edge: right of the pointer") << QPoint(5, 400) << QPoint(17, 288);
}

void EditorRulesTest::TipStaysOnScreenOffThePointerAndTheToolTip() {
  QFETCH(QPoint, pointer);
  QFETCH(QPoint, place);
  const QRect screen(0, 0, 1000, 800);
  const QSize tip(150, 100);
  const QPoint placed = HoverTipPlace(pointer, tip, screen, 30);
  QCOMPARE(placed, place);
  const QRect tip_rect(placed, tip);
  QVERIFY(screen.contains(tip_rect));
  QVERIFY(!tip_rect.contains(pointer));
  const QRect tooltip(pointer + QPoint(2, 16), QSize(200, 30));
  QVERIFY(!tip_rect.intersects(tooltip));
}

void EditorRulesTest::PicturesFallDueAtTheRate() {
  PlaybackSchedule schedule({30000, 1001});
  QCOMPARE(schedule.Shown(0, 500.0), false);
  QCOMPARE(schedule.DueOf(1), 500.0 + 1001.0 / 30);
  // 30 periods of 1001/30000 s make 1.001 s.
  QCOMPARE(schedule.DueOf(30), 1501.0);
  // Up to a period after its due time a picture is on time, and moves nothing.
  QCOMPARE(schedule.Shown(30, 1501.0 + 33.0), false);
  QCOMPARE(schedule.DueOf(31), 1501.0 + 1001.0 / 30);
}

void EditorRulesTest::ALatePictureStartsTheScheduleAgain() {
  PlaybackSchedule schedule({25, 1});
  schedule.Shown(0, 0.0);
  QCOMPARE(schedule.Shown(1, 40.0 + 41.0), true);
  // The rest keep the rate from the late one on, not catching up.
  QCOMPARE(schedule.DueOf(2), 121.0);
  QCOMPARE(schedule.Shown(2, 121.0), false);
}

void EditorRulesTest::PictureTextNamesNumberTypeAndTime_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("numerator");
  QTest::addColumn<int>("denominator");
  QTest::addColumn<QString>("text");
  QTest::newRow("first I") << 0 << int(splicery::PictureCodingType::Intra) << 25 << 1 << "picture 0, I, 0:00:00.000";
  QTest::newRow("B at 29.97") << 120 << int(splicery::PictureCodingType::Bidirectional) << 30000 << 1001
                              << "picture 120, B, 0:00:04.004";
  QTest::newRow("P past an hour") << 90001 << int(splicery::PictureCodingType::Predicted) << 25 << 1
                                  << "picture 90001, P, 1:00:00.040";
}

void EditorRulesTest::PictureTextNamesNumberTypeAndTime() {
  QFETCH(int, number);
  QFETCH(int, type);
  QFETCH(int, numerator);
  QFETCH(int, denominator);
  QFETCH(QString, text);
  QCOMPARE(StripPictureText(static_cast<std::uint32_t>(number), static_cast<splicery::PictureCodingType>(type),
                            {numerator, denominator}),
           text);
}

SPLICERY_TEST_SUITE(EditorRulesTest, kNone)
#include "editor_rules_test.moc"
