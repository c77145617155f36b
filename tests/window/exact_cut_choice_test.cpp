// Page 2's "Exact cut" and "Frame-exact" check boxes: remembered between
// runs, counting the index's pictures, and writing what the command line's
// cut --exact and cut --frame-exact write.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "stream_engine.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// The pictures the engine's own index counts; asked before the window holds the source.
int PictureCount(const QString& path) {
  splicery::QuietHost host;
  std::unique_ptr<splicery::ByteSource> source = splicery::FileSource::Open(QFile::encodeName(path).toStdString());
  // A file that can't be opened counts as -1, which fails the caller's check for more than 10
  // pictures.
  if (!source) return -1;
  splicery::SourceFacts facts;
  // The analysis fills facts, and GeometryOf then derives from them the geometry the index is
  // built with, so this call has to come first.
  splicery::AnalyzeSource(source, facts, host);
  return static_cast<int>(splicery::BuildPictureIndex(*source, splicery::GeometryOf(facts)).pictures.size());
}

// Reads through a QSettings of its own, so it sees what was saved and not a widget's state. A
// missing key reads as false, the same as a saved false; a test that must tell them apart asks
// contains() first.
bool RememberedExact() { return QSettings().value(QStringLiteral("ExactCut"), false).toBool(); }

}  // namespace

// Qt Test calls init() before each test function and again before each data row, so every one
// starts with no saved choice and the exact cut checked. A test that wants it unchecked has to do
// that itself.
class ExactCutChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { QSettings().clear(); }

  void ChoiceIsRememberedBetweenRuns();
  void ExactCutWritesTheCliExactCut_data();
  void ExactCutWritesTheCliExactCut();
  void FaithfulCutKeepsTheEstimatedCount();
  void FrameExactNeedsTheIndexCount();
};

void ExactCutChoiceTest::initTestCase() {
  // Settings of a test run, apart from the user's.
  QStandardPaths::setTestModeEnabled(true);
  // A default QSettings finds its store by the application's names, so this belongs here: Qt Test
  // runs initTestCase() ahead of the first init(), which already clears the settings.
  NameApplication(*qApp);
}

// With no choice saved, as for a new user, the exact cut is checked.
void ExactCutChoiceTest::ChoiceIsRememberedBetweenRuns() {
  QVERIFY(!QSettings().contains(QStringLiteral("ExactCut")));
  // Each pass builds a new wizard, so its check box can only get its state from the settings. The
  // first opens checked by default and its click saves false; the second opens unchecked and saves
  // true; the third opens checked again. Both values are thus saved and read back.
  for (const bool expected : {true, false, true}) {
    Wizard wizard;
    QCOMPARE(wizard.form.rangePage->exactCutCheck->isChecked(), expected);
    QTest::mouseClick(wizard.form.rangePage->exactCutCheck, Qt::LeftButton);
    // Asked while the wizard is still open: the click itself has to save the choice, not the
    // closing of the window.
    QCOMPARE(RememberedExact(), !expected);
  }
}

void ExactCutChoiceTest::ExactCutWritesTheCliExactCut_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<bool>("to_the_end");
  QTest::addColumn<QString>("cut");  // the command line's option for the cut
  QTest::newRow("plain, middle") << CorpusFile("ntsc-vcd.mpg") << false << "--exact";
  QTest::newRow("DAT, middle") << CorpusFile("MPEGAV/AVSEQ01.DAT") << false << "--exact";
  QTest::newRow("B pictures, middle") << CorpusFile("bframes.mpg") << false << "--exact";
  QTest::newRow("B pictures, to the end") << CorpusFile("bframes.mpg") << true << "--exact";
  QTest::newRow("frame-exact, B pictures, middle") << CorpusFile("bframes.mpg") << false << "--frame-exact";
}

// Cuts one range twice, first through the window and then through the command line, and wants the
// same bytes from both.
void ExactCutChoiceTest::ExactCutWritesTheCliExactCut() {
  QFETCH(QString, source);
  QFETCH(bool, to_the_end);
  QFETCH(QString, cut);
  if (!QFile::exists(source)) QSKIP("no corpus: run ctest -R corpus.make first");
  const int pictures = PictureCount(source);
  // Enough pictures for the thirds below to lie well apart: 11 would give a cut from 3 to 7.
  QVERIFY(pictures > 10);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString target = wizard.PathOf("window-cut.mpg");
  wizard.Analyse(source, target);
  QCOMPARE(wizard.Page(), form.rangePage);
  QVERIFY(form.rangePage->exactCutCheck->isChecked());
  if (cut == "--frame-exact") QTest::mouseClick(form.rangePage->frameExactCheck, Qt::LeftButton);
  // Pictures count from 0: the last one is the range's end.
  QTRY_COMPARE_WITH_TIMEOUT(form.rangePage->lastFrameLabel->text(), QString::number(pictures - 1), kIndexWait);
  // The label has been waited for, but the edit and the track are read at once, so they have to
  // change along with it.
  QCOMPARE(form.rangePage->endFrameEdit->text(), QString::number(pictures - 1));
  QCOMPARE(form.rangePage->rangeTrack->maximum(), pictures - 1);

  // With 300 pictures the cut runs from 100 to 200; a row that goes to the end leaves the end edit
  // as the index filled it, at 299.
  form.rangePage->startFrameEdit->setText(QString::number(pictures / 3));
  if (!to_the_end) form.rangePage->endFrameEdit->setText(QString::number(pictures * 2 / 3));
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.writePage);
  // Nothing waits here, so the write has to be over by the time the click returns.
  QVERIFY(form.writePage->doneButton->isEnabled());

  const QString cli_target = wizard.PathOf("cli-cut.mpg");
  QProcess cli;
  // The range is read back from the edits, so both cuts get the very numbers the window shows.
  cli.start(QStringLiteral(SPLICERY_CLI), {"cut", source, cli_target, "--start", form.rangePage->startFrameEdit->text(),
                                           "--end", form.rangePage->endFrameEdit->text(), cut});
  QVERIFY(cli.waitForFinished(60000));
  QCOMPARE(cli.exitCode(), 0);
  const QByteArray written = ReadWhole(target);
  // Two empty files would also compare equal, and so would two whole copies of the source; the
  // size checks rule out both.
  QVERIFY(written.size() > 8);
  QVERIFY(written.size() < QFileInfo(source).size());
  QCOMPARE(written, ReadWhole(cli_target));
}

// Unchecked again, the track goes back to the analysis's count.
void ExactCutChoiceTest::FaithfulCutKeepsTheEstimatedCount() {
  const QString source = CorpusFile("ntsc-vcd.mpg");
  if (!QFile::exists(source)) QSKIP("no corpus: run ctest -R corpus.make first");
  Wizard wizard;
  MainWindow& form = wizard.form;
  // Unchecked before the analysis, so that the count read below is the analysis's own and not the
  // index's.
  form.rangePage->exactCutCheck->setChecked(false);
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  const QString estimated = form.rangePage->lastFrameLabel->text();
  QTest::mouseClick(form.rangePage->exactCutCheck, Qt::LeftButton);
  // Wait until the index is finished; otherwise the box would be unchecked before the index's
  // count could replace the estimate, and the test would show nothing.
  QTRY_VERIFY_WITH_TIMEOUT(form.rangePage->indexStatus->text().endsWith(QStringLiteral("pictures indexed")),
                           kIndexWait);
  QTest::mouseClick(form.rangePage->exactCutCheck, Qt::LeftButton);
  QCOMPARE(form.rangePage->lastFrameLabel->text(), estimated);
  QCOMPARE(form.rangePage->endFrameEdit->text(), estimated);
}

// Frame-exact counts pictures as the exact cut does: choosing it chooses
// that too, and leaving the exact cut leaves it.
void ExactCutChoiceTest::FrameExactNeedsTheIndexCount() {
  // No source is analysed: the two boxes have to keep each other's rule on an empty page too.
  Wizard wizard;
  RangePage& page = *wizard.form.rangePage;
  page.exactCutCheck->setChecked(false);
  QTest::mouseClick(page.frameExactCheck, Qt::LeftButton);
  QVERIFY(page.frameExactCheck->isChecked());
  QVERIFY(page.exactCutCheck->isChecked());
  QTest::mouseClick(page.exactCutCheck, Qt::LeftButton);
  QVERIFY(!page.frameExactCheck->isChecked());
  QTest::mouseClick(page.frameExactCheck, Qt::LeftButton);
  // The first wizard is still open, so the choice must have been saved at the click.
  Wizard again;
  QVERIFY(again.form.rangePage->frameExactCheck->isChecked());
}

SPLICERY_TEST_SUITE(ExactCutChoiceTest, kWidgets)
#include "exact_cut_choice_test.moc"
