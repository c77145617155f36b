// The picture index page 2 builds behind the analysis, and the sector check
// that follows it for DAT sources.
#include <QtTest>

#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

bool IndexDone(const MainWindow& form) {
  return form.rangePage->indexStatus->text().endsWith(QStringLiteral("pictures indexed"));
}

}  // namespace

class BackgroundIndexTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void IndexFinishesBehindPageTwo_data();
  void IndexFinishesBehindPageTwo();
  void LeavingPageTwoStopsTheIndex();
  void ClosingTheWindowStopsTheIndex();
};

void BackgroundIndexTest::IndexFinishesBehindPageTwo_data() {
  QTest::addColumn<QByteArray>("source");
  QTest::addColumn<QString>("sector_line");
  StreamShape shape;
  shape.packs = 40;
  QTest::newRow("DAT: sectors checked") << DatFile(shape) << "[INFO] Sector check: 0 damaged sectors of 40";
  QByteArray damaged = DatFile(shape);
  // The third sector's sync pattern broken.
  damaged[44 + 2 * 2352 + 1] = 0x00;
  QTest::newRow("DAT with a damaged sector") << damaged << "[INFO] Sector check: 1 damaged sectors of 40";
  QTest::newRow("plain: no sector check") << PlainStream(shape) << "";
}

void BackgroundIndexTest::IndexFinishesBehindPageTwo() {
  QFETCH(QByteArray, source);
  QFETCH(QString, sector_line);
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.Analyse(wizard.Store("source.dat", source), wizard.PathOf("target.mpg"));
  QCOMPARE(wizard.Page(), form.rangePage);
  QTRY_VERIFY_WITH_TIMEOUT(IndexDone(form), kIndexWait);
  QCOMPARE(form.rangePage->indexStatus->text(), QStringLiteral("40 pictures indexed"));
  const QStringList lines = wizard.AnalysisLog().split('\n');
  if (sector_line.isEmpty()) {
    QVERIFY(!wizard.AnalysisLog().contains(QStringLiteral("Sector check")));
  } else {
    QCOMPARE(lines.last(), sector_line);
    QCOMPARE(lines.count(sector_line), 1);
  }
}

// Previous lets the source go at once, index or not, and a new analysis
// starts a new index.
void BackgroundIndexTest::LeavingPageTwoStopsTheIndex() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  StreamShape shape;
  shape.packs = 20000;
  const QString source = wizard.Store("source.dat", DatFile(shape));
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  QCOMPARE(wizard.Page(), form.rangePage);
  QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.sourcePage);
  QVERIFY(IsReleased(source));
  QVERIFY(form.rangePage->indexStatus->text().isEmpty());
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  QTRY_VERIFY_WITH_TIMEOUT(IndexDone(form), kIndexWait);
  QCOMPARE(wizard.AnalysisLog().count(QStringLiteral("Sector check")), 1);
}

// Closed, most likely during the index, the window waits for its thread and
// goes; what the thread posted is dropped with it.
void BackgroundIndexTest::ClosingTheWindowStopsTheIndex() {
  StreamShape shape;
  shape.packs = 20000;
  {
    Wizard wizard;
    const QString source = wizard.Store("source.dat", DatFile(shape));
    wizard.Analyse(source, wizard.PathOf("target.mpg"));
    QCOMPARE(wizard.Page(), wizard.form.rangePage);
    QVERIFY(wizard.form.close());
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}

SPLICERY_TEST_SUITE(BackgroundIndexTest, kWidgets)
#include "background_index_test.moc"
