// A Video CD image as the source: the window asks which track, converts that
// track as it converts the track's DAT file, and marks its entry points.
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QtTest>

#include "tab_chain.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// Answers the track question with the line at `row`, or cancels it for -1,
// keeping the lines it offered.
void AnswerTrackChoice(int row, QStringList& offered) {
  WhenModal<QInputDialog>(
      [row, &offered](QInputDialog* dialog) {
        offered = dialog->comboBoxItems();
        if (row < 0) {
          dialog->reject();
          return;
        }
        dialog->setTextValue(offered.value(row));
        dialog->accept();
      },
      QStringLiteral("TrackChoice"));
}

QByteArray CliConversion(const QString& source, const QString& target) {
  QProcess cli;
  cli.start(QStringLiteral(SPLICERY_CLI), {"convert", source, target});
  if (!cli.waitForFinished() || cli.exitCode() != 0) return {};
  return ReadWhole(target);
}

}  // namespace

class DiscSourceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // The conversions compared here are the faithful cut's.
  void init() { ChooseFaithfulCutForNewWindows(); }

  void ChosenTrackConvertsAsItsDat_data();
  void ChosenTrackConvertsAsItsDat();
  void CancelledTrackChoiceLeavesNoSource();
  void TypedTrackIsTheOneUsed();
  void EveryTrackConvertsAsRipDoes();
  void TrackChoiceTakesTheKeyboard();
};

void DiscSourceTest::initTestCase() {
  NameApplication(*qApp);
  if (!QFile::exists(CorpusFile("vcd.cue"))) QSKIP("no corpus: run ctest -R corpus.make first");
}

// The corpus image holds the NTSC stream on track 2 and the PAL one on track 3.
void DiscSourceTest::ChosenTrackConvertsAsItsDat_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("line_start");
  QTest::addColumn<QString>("dat");
  QTest::newRow("track 2") << 0 << "Track 2: AVSEQ01.DAT, "
                           << "MPEGAV/AVSEQ01.DAT";
  QTest::newRow("track 3") << 1 << "Track 3: AVSEQ02.DAT, "
                           << "MPEGAV/AVSEQ02.DAT";
}

void DiscSourceTest::ChosenTrackConvertsAsItsDat() {
  QFETCH(int, row);
  QFETCH(QString, line_start);
  QFETCH(QString, dat);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray expected = CliConversion(CorpusFile(dat), wizard.PathOf("from-dat.mpg"));
  QVERIFY(!expected.isEmpty());

  QStringList offered;
  AnswerTrackChoice(row, offered);
  const QString target = wizard.PathOf("from-image.mpg");
  wizard.Analyse(CorpusFile("vcd.cue"), target);
  QCOMPARE(offered.size(), 3);
  QCOMPARE(offered.last(), QStringLiteral("Convert every track..."));
  QVERIFY2(offered[row].startsWith(line_start), qPrintable(offered[row]));
  // The length as every other time the window shows, and the entries counted in words.
  static const QRegularExpression kLineEnd(
      QStringLiteral(", \\d+:\\d\\d:\\d\\d\\.\\d\\d\\d, (1 entry|([02-9]|\\d\\d+) entries)$"));
  QVERIFY2(kLineEnd.match(offered[row]).hasMatch(), qPrintable(offered[row]));
  QCOMPARE(form.sourcePage->sourceEdit->text(), QStringLiteral("vcd.cue, track %1").arg(row + 2));
  QCOMPARE(form.sourcePage->openDialog->FileName(), CorpusFile("vcd.cue"));
  QCOMPARE(wizard.Page(), form.rangePage);
  QVERIFY(wizard.AnalysisLog().contains(QStringLiteral("DAT format")));

  // Every track starts with an entry point, at its first frame.
  const std::vector<int>& entries = form.rangePage->rangeTrack->EntryMarks();
  QVERIFY(!entries.empty());
  QCOMPARE(entries.front(), 0);
  for (const int position : entries) QVERIFY(position >= 0 && position <= form.rangePage->rangeTrack->maximum());

  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.writePage);
  QCOMPARE(ReadWhole(target), expected);
}

void DiscSourceTest::CancelledTrackChoiceLeavesNoSource() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  QStringList offered;
  AnswerTrackChoice(-1, offered);
  wizard.Choose(CorpusFile("vcd.cue"), wizard.PathOf("target.mpg"));
  QCOMPARE(offered.size(), 3);
  QVERIFY(form.sourcePage->sourceEdit->text().isEmpty());
  QVERIFY(form.sourcePage->openDialog->FileName().isEmpty());
  QVERIFY(!form.sourcePage->sourceTrack);
  QVERIFY(!form.sourcePage->nextButton->isEnabled());

  // A plain file chosen after an image has no track.
  AnswerTrackChoice(0, offered);
  ChooseThroughDialog(form.sourcePage->sourceBrowseButton, CorpusFile("vcd.cue"));
  QVERIFY(form.sourcePage->sourceTrack);
  ChooseThroughDialog(form.sourcePage->sourceBrowseButton, CorpusFile("ntsc-vcd.mpg"));
  QVERIFY(!form.sourcePage->sourceTrack);
  QCOMPARE(form.sourcePage->sourceEdit->text(), CorpusFile("ntsc-vcd.mpg"));
}

// The edit shows the track chosen by its image's name; another track typed
// there is the one NEXT opens, of the same image.
void DiscSourceTest::TypedTrackIsTheOneUsed() {
  Wizard wizard;
  SourcePage& page = *wizard.form.sourcePage;
  const QByteArray expected = CliConversion(CorpusFile("MPEGAV/AVSEQ02.DAT"), wizard.PathOf("from-dat.mpg"));
  QVERIFY(!expected.isEmpty());
  QStringList offered;
  AnswerTrackChoice(0, offered);
  const QString target = wizard.PathOf("typed-track.mpg");
  wizard.Choose(CorpusFile("vcd.cue"), target);
  QCOMPARE(page.sourceEdit->text(), "vcd.cue, track 2");

  page.sourceEdit->selectAll();
  QTest::keyClicks(page.sourceEdit, "vcd.cue");
  QVERIFY(!page.nextButton->isEnabled());
  QCOMPARE(page.sourceProblemLabel->text(), "A disc image: add \", track N\"");
  QTest::keyClicks(page.sourceEdit, ", track 3");
  QVERIFY(page.nextButton->isEnabled());
  QVERIFY(!page.sourceProblemLabel->isVisible());
  QCOMPARE(page.openDialog->FileName(), CorpusFile("vcd.cue"));
  QCOMPARE(page.sourceTrack->number, 3);

  QTest::mouseClick(page.nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), wizard.form.rangePage);
  QTest::mouseClick(wizard.form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(ReadWhole(target), expected);
}

// "Convert every track..." writes into the folder chosen what splicery-cli rip
// writes, report included, and sets no source.
void DiscSourceTest::EveryTrackConvertsAsRipDoes() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString by_window = wizard.PathOf("by-window");
  const QString by_cli = wizard.PathOf("by-cli");
  QVERIFY(QDir().mkpath(by_window) && QDir().mkpath(by_cli));
  QProcess cli;
  cli.start(QStringLiteral(SPLICERY_CLI), {"rip", CorpusFile("vcd.cue"), "--to", by_cli});
  QVERIFY(cli.waitForFinished());
  QCOMPARE(cli.exitCode(), 0);

  QStringList offered;
  AnswerTrackChoice(2, offered);
  WhenModal<QFileDialog>(
      [by_window](QFileDialog* dialog) {
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) name->setText(by_window);
        // QFileDialog's own accept is protected; it runs through QDialog's.
        static_cast<QDialog*>(dialog)->accept();
      },
      QStringLiteral("EveryTrackFolder"));
  const QString report = QDir(by_window).filePath(QStringLiteral("vcd.report.json"));
  QString outcome;
  int report_label_width = 0;
  int report_text_width = -1;
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        outcome = box->text() + QLatin1Char(' ') + box->informativeText();
        // Readable: the label that names the report is as wide as its path.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
          if (!label->text().contains(report)) continue;
          report_label_width = label->width();
          report_text_width = label->fontMetrics().horizontalAdvance(report);
        }
        box->accept();
      },
      QStringLiteral("EveryTrackDone"));
  wizard.Choose(CorpusFile("vcd.cue"), wizard.PathOf("target.mpg"));
  QVERIFY2(outcome.startsWith(QStringLiteral("Every track is written.")), qPrintable(outcome));
  QVERIFY2(outcome.trimmed().endsWith(report), qPrintable(outcome));
  QVERIFY2(report_label_width >= report_text_width,
           qPrintable(QStringLiteral("%1 px for %2 px of text").arg(report_label_width).arg(report_text_width)));
  QVERIFY(form.sourcePage->sourceEdit->text().isEmpty());
  QVERIFY(!form.sourcePage->sourceTrack);

  const QStringList written = QDir(by_cli).entryList(QDir::Files, QDir::Name);
  QCOMPARE(written, QStringList({"vcd-track02.chapters.txt", "vcd-track02.mpg", "vcd-track03.chapters.txt",
                                 "vcd-track03.mpg", "vcd.report.json"}));
  QCOMPARE(QDir(by_window).entryList(QDir::Files, QDir::Name), written);
  for (const QString& name : written) {
    QCOMPARE(ReadWhole(QDir(by_window).filePath(name)), ReadWhole(QDir(by_cli).filePath(name)));
  }
}

// The track question answered from the keyboard: Tab goes round the list
// and the buttons in reading order, each button has a key of its own, and
// the arrows reach "Convert every track..." at the list's end.
void DiscSourceTest::TrackChoiceTakesTheKeyboard() {
  Wizard wizard;
  QStringList chain_names;
  QStringList reachable_names;
  QStringList breaks;
  QStringList problems;
  QStringList focused;
  QString last_line;
  WhenModal<QInputDialog>(
      [&](QInputDialog* dialog) {
        // The keys go to the dialog once the desktop has made it the active window.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog)) qWarning("the track choice did not become active");
        const QList<QWidget*> reachable = TabReachable(*dialog);
        const QList<QWidget*> chain = TabChain(*dialog, FirstInReadingOrder(reachable));
        for (const QWidget* control : reachable)
          reachable_names << control->objectName() + control->metaObject()->className();
        for (const QWidget* control : chain) chain_names << control->objectName() + control->metaObject()->className();
        breaks = ReadingOrderBreaks(chain);
        problems = KeyProblems(*dialog);
        chain.first()->setFocus(Qt::TabFocusReason);
        for (qsizetype step = 0; step <= chain.size(); ++step) {
          focused << QApplication::focusWidget()->objectName() + QApplication::focusWidget()->metaObject()->className();
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        auto* list = dialog->findChild<QListView*>();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        last_line = list->currentIndex().data().toString();
        dialog->reject();
      },
      QStringLiteral("TrackChoice"));
  wizard.Choose(CorpusFile("vcd.cue"), wizard.PathOf("target.mpg"));

  QVERIFY(chain_names.size() >= 3);
  reachable_names.sort();
  QStringList chain_sorted = chain_names;
  chain_sorted.sort();
  QCOMPARE(chain_sorted, reachable_names);
  QVERIFY2(breaks.isEmpty(), qPrintable(breaks.join("; ")));
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
  QCOMPARE(focused, chain_names + QStringList{chain_names.first()});
  QCOMPARE(last_line, QStringLiteral("Convert every track..."));
}

SPLICERY_TEST_SUITE(DiscSourceTest, kWidgets)
#include "disc_source_test.moc"
