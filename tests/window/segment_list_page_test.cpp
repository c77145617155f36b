// Page 2's segment list driven through its buttons: ranges and sources
// added, rows moved and removed, the list saved and loaded as a cut list,
// and NEXT writing the list as one stream, as the engine's join writes it.
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "join/cut_list.h"
#include "join_files.h"
#include "mpeg/frame_time_text.h"
#include "recording_host.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

using splicery::Segment;
using splicery::SourceChoice;

namespace {

constexpr int kJoinWait = 30000;
// Enough pictures for ranges apart from each other, and I pictures among them.
const StreamShape kShape{.packs = 120};

QStringList Rows(const MainWindow& form) {
  QStringList rows;
  for (int row = 0; row < form.rangePage->segmentList->count(); ++row)
    rows << form.rangePage->segmentList->item(row)->text();
  return rows;
}

// A row of the page's own source: its pictures, and their times at kShape's 29.97 a second.
QString FilmRow(int first, int last) {
  const splicery::PictureRate rate{30000, 1001};
  return QStringLiteral("film.mpg: pictures %1-%2, %3-%4")
      .arg(first)
      .arg(last)
      .arg(QString::fromStdString(splicery::MillisecondTimeText(first, rate)),
           QString::fromStdString(splicery::MillisecondTimeText(last, rate)));
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Page 2 of `source` with its pictures indexed, counted by the index.
void OpenIndexedPageTwo(Wizard& wizard, const QString& source) {
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  wizard.form.rangePage->exactCutCheck->setChecked(true);
  QTRY_VERIFY_WITH_TIMEOUT(wizard.form.rangePage->addRangeButton->isEnabled(), kIndexWait);
}

void AddRange(MainWindow& form, int start, int end) {
  form.rangePage->startFrameEdit->setText(QString::number(start));
  form.rangePage->endFrameEdit->setText(QString::number(end));
  Click(form.rangePage->addRangeButton);
}

// Clicks an edit and types over its text with Tab after it, each key sent
// to the window, which passes it on to the focus as the desktop does.
void TypeIntoWindow(MainWindow& form, QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ControlModifier);
  for (const QChar key : text) QTest::keyClick(form.windowHandle(), key.toLatin1());
  QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
}

// The list's rows as the engine's own cut list reads the file back.
splicery::EditList ParsedFile(const QString& path) {
  const QByteArray text = ReadWhole(path);
  auto parsed =
      splicery::ParseCutList(text.toStdString(), QFile::encodeName(QFileInfo(path).absolutePath()).toStdString());
  if (const auto* fault = std::get_if<splicery::CutListFault>(&parsed)) {
    qWarning("the saved list does not read back: line %d: %s", fault->line, fault->message.c_str());
    return {};
  }
  return std::get<splicery::EditList>(parsed);
}

// Answers the error box the write may raise; gone once it has.
struct ErrorBoxWatch {
  SeenBox seen;
  QPointer<QTimer> poll;

  ErrorBoxWatch() {
    poll = WhenModal<QMessageBox>(
        [this](QMessageBox* box) {
          seen.shown = true;
          seen.text = box->text();
          box->button(QMessageBox::Ok)->click();
        },
        QStringLiteral("ErrorBox"));
  }
  ~ErrorBoxWatch() {
    if (poll) poll->deleteLater();
  }
};

}  // namespace

class SegmentListPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { QSettings().clear(); }

  void AddRangeTakesTheIndexedPictures_data();
  void AddRangeTakesTheIndexedPictures();
  void FaithfulRangeTakesThePicturesItShows();
  void RowsMoveAndGo();
  void KeysOfTheListDoWhatItsButtonsDo();
  void NextGoesOnWithAListWhateverTheRange();
  void SavedListReadsBackAsTheSameSegments();
  void ListThatCannotBeReadChangesNothing();
  void ListNamingAMissingSourceWaits();
  void UndoGoesOnAfterADialog_data();
  void UndoGoesOnAfterADialog();
  void JoinWritesWhatTheEngineWritesForTheSavedList();
  void JoinThatWritesNothingReturnsToPageTwo();
  void JoinStoppedBeforeItsFirstByteLeavesNoNewTarget();
  void CloseDuringJoinAsksFirst_data();
  void CloseDuringJoinAsksFirst();
};

void SegmentListPageTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  NameApplication(*qApp);
}

void SegmentListPageTest::AddRangeTakesTheIndexedPictures_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("last");
  QTest::newRow("middle") << 12 << 40 << 12 << 40;
  QTest::newRow("one picture") << 7 << 7 << 7 << 7;
  QTest::newRow("to the end mark") << 0 << kShape.packs - 1 << 0 << kShape.packs - 1;
}

void SegmentListPageTest::AddRangeTakesTheIndexedPictures() {
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(int, first);
  QFETCH(int, last);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString source = wizard.Store("film.mpg", PlainStream(kShape));
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  // Before the index there are no pictures to name.
  QVERIFY(!form.rangePage->addRangeButton->isEnabled());
  form.rangePage->exactCutCheck->setChecked(true);
  QTRY_VERIFY_WITH_TIMEOUT(form.rangePage->addRangeButton->isEnabled(), kIndexWait);
  // One picture a pack, counted from 0.
  QCOMPARE(form.rangePage->lastFrameLabel->text(), QString::number(kShape.packs - 1));

  AddRange(form, start, end);
  QCOMPARE(form.rangePage->segments().List().segments,
           std::vector<Segment>{SegmentList::RangeSegment(ChoiceOf(source), first, last)});
  QCOMPARE(Rows(form), QStringList{FilmRow(first, last)});
  QCOMPARE(form.rangePage->segmentList->currentRow(), 0);
}

// Frames of the faithful cut are estimates: the segment takes the pictures
// the page shows at the range's ends.
void SegmentListPageTest::FaithfulRangeTakesThePicturesItShows() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  page.exactCutCheck->setChecked(false);
  wizard.Analyse(wizard.Store("film.mpg", PlainStream(kShape)), wizard.PathOf("target.mpg"));
  QTRY_VERIFY_WITH_TIMEOUT(page.addRangeButton->isEnabled(), kIndexWait);
  // "First picture: 41  0:00:01.11"
  auto shown = [](const QLabel* caption) { return caption->text().section(QLatin1Char(' '), 2, 2); };
  QTRY_VERIFY_WITH_TIMEOUT(!shown(page.firstPictureCaption).isEmpty(), kIndexWait);
  const QString whole_first = shown(page.firstPictureCaption);
  const QString whole_last = shown(page.lastPictureCaption);
  const int frames = page.lastFrameLabel->text().toInt();
  page.startFrameEdit->setText(QString::number(frames / 3));
  page.endFrameEdit->setText(QString::number(frames * 2 / 3));
  // Both ends moved: the pictures of this range, not of a half-typed one.
  QTRY_VERIFY_WITH_TIMEOUT(
      shown(page.firstPictureCaption) != whole_first && shown(page.lastPictureCaption) != whole_last, kIndexWait);
  Click(page.addRangeButton);
  QCOMPARE(Rows(form),
           QStringList{FilmRow(shown(page.firstPictureCaption).toInt(), shown(page.lastPictureCaption).toInt())});
}

void SegmentListPageTest::RowsMoveAndGo() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString other = wizard.Store("other.mpg", PlainStream(kShape));
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  QVERIFY(!page.removeSegmentButton->isEnabled());
  QVERIFY(!page.saveListButton->isEnabled());

  AddRange(form, 10, 20);
  AddRange(form, 30, 40);
  ChooseThroughDialog(page.addSourceButton, other);
  wizard.Activate();
  QCOMPARE(Rows(form), (QStringList{"film.mpg: pictures 10-20, 0:00:00.334-0:00:00.667",
                                    "film.mpg: pictures 30-40, 0:00:01.001-0:00:01.335",
                                    "other.mpg: pictures 0 to the end, 0:00:00.000 to the end"}));
  QCOMPARE(page.segments().List().segments.back(), SegmentList::WholeSource(ChoiceOf(other)));
  // The row added last is the chosen one: it can go up, not down.
  QCOMPARE(page.segmentList->currentRow(), 2);
  QVERIFY(page.moveUpButton->isEnabled());
  QVERIFY(!page.moveDownButton->isEnabled());
  QVERIFY(page.saveListButton->isEnabled());

  Click(page.moveUpButton);
  Click(page.moveUpButton);
  QCOMPARE(Rows(form), (QStringList{"other.mpg: pictures 0 to the end, 0:00:00.000 to the end",
                                    "film.mpg: pictures 10-20, 0:00:00.334-0:00:00.667",
                                    "film.mpg: pictures 30-40, 0:00:01.001-0:00:01.335"}));
  QCOMPARE(page.segmentList->currentRow(), 0);
  QVERIFY(!page.moveUpButton->isEnabled());

  Click(page.moveDownButton);
  QCOMPARE(Rows(form), (QStringList{"film.mpg: pictures 10-20, 0:00:00.334-0:00:00.667",
                                    "other.mpg: pictures 0 to the end, 0:00:00.000 to the end",
                                    "film.mpg: pictures 30-40, 0:00:01.001-0:00:01.335"}));
  QCOMPARE(page.segmentList->currentRow(), 1);

  page.segmentList->setCurrentRow(2);
  Click(page.removeSegmentButton);
  QCOMPARE(Rows(form), (QStringList{"film.mpg: pictures 10-20, 0:00:00.334-0:00:00.667",
                                    "other.mpg: pictures 0 to the end, 0:00:00.000 to the end"}));
  QCOMPARE(page.segmentList->currentRow(), 1);
  Click(page.removeSegmentButton);
  Click(page.removeSegmentButton);
  QVERIFY(Rows(form).isEmpty());
  QVERIFY(page.segments().IsEmpty());
  QVERIFY(!page.removeSegmentButton->isEnabled());
  QVERIFY(!page.saveListButton->isEnabled());
}

// Delete, Ctrl+Up and Ctrl+Down on the list, each undone as a button's change.
void SegmentListPageTest::KeysOfTheListDoWhatItsButtonsDo() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  AddRange(form, 10, 20);
  AddRange(form, 30, 40);
  AddRange(form, 50, 60);
  const QStringList added = Rows(form);
  page.segmentList->setFocus();
  page.segmentList->setCurrentRow(1);
  QTest::keyClick(page.segmentList, Qt::Key_Up, Qt::ControlModifier);
  QCOMPARE(Rows(form), (QStringList{added[1], added[0], added[2]}));
  QCOMPARE(page.segmentList->currentRow(), 0);
  QTest::keyClick(page.segmentList, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(page.segmentList, Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(Rows(form), (QStringList{added[0], added[2], added[1]}));
  QTest::keyClick(page.segmentList, Qt::Key_Delete);
  QCOMPARE(Rows(form), (QStringList{added[0], added[2]}));
  QTest::keyClick(page.segmentList, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Rows(form), (QStringList{added[0], added[2], added[1]}));
  QTest::keyClick(page.segmentList, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(page.segmentList, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(page.segmentList, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Rows(form), added);
}

// A range with no room between its marks is no write, but a list is. (By
// the index, marks that meet are one picture to write: the faithful cut's.)
void SegmentListPageTest::NextGoesOnWithAListWhateverTheRange() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  page.exactCutCheck->setChecked(false);
  page.rangeTrack->SetPosition(0);
  page.markToggleButton->click();
  page.rangeTrack->setFocus();
  QTest::keyClick(page.rangeTrack, Qt::Key_Home);
  QVERIFY(!page.writeButton->isEnabled());

  AddRange(form, 10, 20);
  QVERIFY(page.writeButton->isEnabled());
  Click(page.removeSegmentButton);
  QVERIFY(!page.writeButton->isEnabled());
}

void SegmentListPageTest::SavedListReadsBackAsTheSameSegments() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString other = wizard.Store("other.mpg", PlainStream(kShape));
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  AddRange(form, 10, 20);
  ChooseThroughDialog(page.addSourceButton, other);
  wizard.Activate();
  const splicery::EditList made = page.segments().List();
  const QStringList rows = Rows(form);

  const QString list_file = wizard.PathOf("film.txt");
  ChooseThroughDialog(page.saveListButton, list_file);
  wizard.Activate();
  QCOMPARE(ReadWhole(list_file).toStdString(), splicery::CutListText(made));

  Click(page.removeSegmentButton);
  Click(page.removeSegmentButton);
  QVERIFY(page.segments().IsEmpty());
  ErrorBoxWatch errors;
  ChooseThroughDialog(page.loadListButton, list_file);
  wizard.Activate();
  QVERIFY2(!errors.seen.shown, qPrintable(errors.seen.text));
  QCOMPARE(page.segments().List(), made);
  QCOMPARE(Rows(form), rows);
  QVERIFY(page.writeButton->isEnabled());
}

void SegmentListPageTest::ListThatCannotBeReadChangesNothing() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  AddRange(form, 10, 20);
  const splicery::EditList before = page.segments().List();
  const QByteArray bad_text = "film.mpg\t10\t20\nfilm.mpg\tten\ttwenty\n";
  const QString bad = wizard.Store("bad.txt", bad_text);
  const auto fault = std::get<splicery::CutListFault>(
      splicery::ParseCutList(bad_text.toStdString(), QFile::encodeName(wizard.folder.path()).toStdString()));

  SeenBox seen;
  CloseNextErrorBox(seen);
  ChooseThroughDialog(page.loadListButton, bad);
  wizard.Activate();
  QVERIFY(seen.shown);
  // The engine's message names the line: said once.
  QCOMPARE(seen.text, bad + ": " + QString::fromStdString(fault.message) + ".");
  QCOMPARE(seen.text.count(QStringLiteral("line")), 1);
  QCOMPARE(page.segments().List(), before);
  QCOMPARE(Rows(form), QStringList{"film.mpg: pictures 10-20, 0:00:00.334-0:00:00.667"});
}

// A loaded list's rows are shown even when a source has gone, the row said
// to be missing; NEXT waits until the row is removed, and writes nothing.
void SegmentListPageTest::ListNamingAMissingSourceWaits() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString film = wizard.Store("film.mpg", PlainStream(kShape));
  const QString list_file = wizard.Store("film.txt", "film.mpg\t10\t20\ngone.mpg\t0\t5\nfilm.mpg\t30\t40\n");
  OpenIndexedPageTwo(wizard, film);
  ErrorBoxWatch errors;
  ChooseThroughDialog(page.loadListButton, list_file);
  QTRY_VERIFY(!QApplication::activeModalWidget());
  QVERIFY2(!errors.seen.shown, qPrintable(errors.seen.text));
  QCOMPARE(page.segments().Count(), 3);
  QCOMPARE(Rows(form)[1], "gone.mpg: pictures 0-5  (no such file)");
  QVERIFY(page.segmentList->item(1)->toolTip().endsWith(wizard.PathOf("gone.mpg")));
  QVERIFY(!Rows(form)[0].contains("no such file"));
  QVERIFY(!page.writeButton->isEnabled());
  QTest::mouseClick(page.writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);

  page.segmentList->setCurrentRow(1);
  Click(page.removeSegmentButton);
  QVERIFY(page.writeButton->isEnabled());
}

void SegmentListPageTest::UndoGoesOnAfterADialog_data() {
  QTest::addColumn<bool>("load_list");
  QTest::newRow("Add source...") << false;
  QTest::newRow("Load list...") << true;
}

// A dialog of the list's buttons leaves the window as the user had it:
// keys, undo and redo and the first click work on, for the list and the
// marks. The keys go where the desktop sends them, to the active window.
void SegmentListPageTest::UndoGoesOnAfterADialog() {
  QFETCH(bool, load_list);
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString other = wizard.Store("other.mpg", PlainStream(kShape));
  const QString list_file = wizard.Store(
      "film.txt", QByteArray::fromStdString(splicery::CutListText({{SegmentList::WholeSource(ChoiceOf(other))}})));
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream(kShape)));
  AddRange(form, 10, 20);
  const QStringList one_range = Rows(form);
  page.currentPicture->setFocus();

  ChooseThroughDialog(load_list ? page.loadListButton : page.addSourceButton, load_list ? list_file : other);
  QTRY_VERIFY(!QApplication::activeModalWidget());
  QCOMPARE(page.segments().Count(), load_list ? 1 : 2);
  QTRY_COMPARE(QApplication::activeWindow(), &form);
  QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Rows(form), one_range);
  QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(page.segments().Count(), load_list ? 1 : 2);

  const bool exact = page.exactCutCheck->isChecked();
  QTest::mouseClick(page.exactCutCheck, Qt::LeftButton);
  QCOMPARE(page.exactCutCheck->isChecked(), !exact);
  QTest::mouseClick(page.exactCutCheck, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(page.addRangeButton->isEnabled(), kIndexWait);
  // Typed marks are checked as their edits are left, and undone.
  const QString end_before = page.endFrameEdit->text();
  const int start_mark = page.rangeTrack->SelStart();
  TypeIntoWindow(form, page.endFrameEdit, "30");
  TypeIntoWindow(form, page.startFrameEdit, "50");
  QCOMPARE(page.startFrameEdit->text(), "50");
  QCOMPARE(page.rangeTrack->SelStart(), start_mark);
  QVERIFY(!page.findChild<QLabel*>(QStringLiteral("startFrameProblem"))->text().isEmpty());
  QVERIFY(!page.writeButton->isEnabled());
  page.currentPicture->setFocus();
  QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(page.endFrameEdit->text(), end_before);
}

// The window's join of two segments is the engine's join of the list saved
// from them, byte for byte, with the same log.
void SegmentListPageTest::JoinWritesWhatTheEngineWritesForTheSavedList() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString other = wizard.Store("other.mpg", PlainStream({.packs = 60, .intra_every = 3, .stamped = true}));
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream({.packs = 120, .stamped = true})));
  AddRange(form, 12, 40);
  ChooseThroughDialog(page.addSourceButton, other);
  wizard.Activate();
  const QString list_file = wizard.PathOf("film.txt");
  ChooseThroughDialog(page.saveListButton, list_file);
  wizard.Activate();

  ErrorBoxWatch errors;
  Click(page.writeButton);
  QCOMPARE(wizard.Page(), form.writePage);
  QTRY_VERIFY_WITH_TIMEOUT(form.writePage->doneButton->isEnabled() || errors.seen.shown, kJoinWait);
  QVERIFY2(!errors.seen.shown, qPrintable(errors.seen.text));
  QCOMPARE(wizard.Page(), form.writePage);

  const splicery::EditList saved = ParsedFile(list_file);
  QCOMPARE(saved, page.segments().List());
  splicery::RecordingHost host;
  const std::string engine_target = QFile::encodeName(wizard.PathOf("engine.mpg")).toStdString();
  const splicery::EngineStatus status = splicery::WriteJoin(saved, engine_target, {}, host);
  QVERIFY2(status == splicery::EngineStatus::Completed,
           qPrintable(QString::fromStdString(host.writing_log.size() < 2 ? "" : host.writing_log.end()[-2])));
  const QByteArray joined = ReadWhole(wizard.PathOf("target.mpg"));
  QVERIFY(joined.size() > kEndCode.size());
  QCOMPARE(joined, ReadWhole(QFile::decodeName(QByteArray::fromStdString(engine_target))));
  // The same lines but for the target's name.
  QCOMPARE(wizard.WritingLog().count('\n') + 1, static_cast<qsizetype>(host.writing_log.size()));
  QCOMPARE(wizard.WritingLog().section('\n', -1), QString::fromStdString(host.writing_log.back()));
}

// Nothing written: the error box says why and page 2 comes back with its
// files held again and the list as it was.
void SegmentListPageTest::JoinThatWritesNothingReturnsToPageTwo() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  const QString source = wizard.Store("film.mpg", PlainStream(kShape));
  OpenIndexedPageTwo(wizard, source);
  // Past the source's end: a segment of nothing, and a list with nothing to write.
  page.AddSegment({ChoiceOf(source), {splicery::PictureMark::Unit::Picture, 100000}, std::nullopt});
  const splicery::EditList list = page.segments().List();

  ErrorBoxWatch errors;
  Click(page.writeButton);
  QTRY_VERIFY_WITH_TIMEOUT(errors.seen.shown, kJoinWait);
  QVERIFY(!errors.seen.text.isEmpty());
  QTRY_COMPARE(wizard.Page(), form.rangePage);
  QVERIFY(!IsReleased(source));
  QVERIFY(!IsReleased(wizard.PathOf("target.mpg")));
  QCOMPARE(page.segments().List(), list);
  QTRY_VERIFY_WITH_TIMEOUT(page.addRangeButton->isEnabled(), kIndexWait);
}

// The join cannot read its source and stops before it creates the target:
// the empty one NEXT made goes too.
void SegmentListPageTest::JoinStoppedBeforeItsFirstByteLeavesNoNewTarget() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString source = wizard.Store("film.mpg", PlainStream(kShape));
  OpenIndexedPageTwo(wizard, source);
  AddRange(form, 0, 10);
  QCOMPARE(form.rangePage->segmentList->count(), 1);
  QVERIFY(QFile::remove(source));

  Click(form.rangePage->writeButton);
  QTRY_VERIFY_WITH_TIMEOUT(form.writePage->doneButton->isEnabled(), kJoinWait);
  QCOMPARE(wizard.WritingLog(), "[ERROR] Error reading source file: " + source);
  QVERIFY(!QFile::exists(wizard.PathOf("target.mpg")));
}

void SegmentListPageTest::CloseDuringJoinAsksFirst_data() {
  QTest::addColumn<bool>("stop");
  QTest::newRow("Yes breaks the join, then closes") << true;
  QTest::newRow("No writes on and stays") << false;
}

// The join may end before the answer comes; either way Yes closes the
// window once the target is closed, and No leaves the join to its end. A
// join stopped before its first byte leaves no target.
void SegmentListPageTest::CloseDuringJoinAsksFirst() {
  QFETCH(bool, stop);
  Wizard wizard;
  MainWindow& form = wizard.form;
  OpenIndexedPageTwo(wizard, wizard.Store("film.mpg", PlainStream({.packs = 120, .stamped = true})));
  AddRange(form, 12, 40);
  bool asked = false;
  WhenModal<QMessageBox>(
      [&asked, stop](QMessageBox* box) {
        asked = true;
        box->button(stop ? QMessageBox::Yes : QMessageBox::No)->click();
      },
      QStringLiteral("StopWritingQuestion"));
  ErrorBoxWatch errors;
  Click(form.rangePage->writeButton);
  QCOMPARE(wizard.Page(), form.writePage);
  form.close();

  QVERIFY(asked);
  QTRY_VERIFY_WITH_TIMEOUT(form.writePage->doneButton->isEnabled() || !form.isVisible(), kJoinWait);
  QVERIFY2(!errors.seen.shown, qPrintable(errors.seen.text));
  QTRY_COMPARE(form.isVisible(), !stop);
  const QString target = wizard.PathOf("target.mpg");
  if (!stop || QFile::exists(target)) {
    QVERIFY(ReadWhole(target).endsWith(kEndCode));
    QVERIFY(IsReleased(target));
  }
}

SPLICERY_TEST_SUITE(SegmentListPageTest, kWidgets)
#include "segment_list_page_test.moc"
