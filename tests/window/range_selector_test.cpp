// Page 2's frame range: the track bar with its selection, the START/END
// toggle and the two frame edits, on the direct and the scaled track.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// Page 2 after the analysis of a source of `frames` frames.
void OpenPageTwo(Wizard& wizard, int frames) {
  // The frame count is built into the stream, since each expected position and text of the tests
  // is worked out from it.
  const QString source = wizard.Store("source.mpg", PlainStreamOfFrames(frames));
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  // Checks that the analysis counted exactly `frames` before a test relies on it. A failing
  // QCOMPARE returns from this helper only, so the calling test still runs on, already marked as
  // failed.
  QCOMPARE(wizard.form.rangePage->lastFrameLabel->text(), QString::number(frames));
}

// The state of the track bar in track positions, not in frames. On the direct track the two are
// the same number; with 40000 frames the whole range is {0, 32767, 0} while the end edit reads
// 40000.
struct Marks {
  int start;
  int end;
  int thumb;
};

// Reads the bar and not the edits, because the two may differ: after 500 is refused as a start
// before END 300, the edit still says 500 and the start mark is still 0.
Marks MarksOf(const MainWindow& form) {
  return {form.rangePage->rangeTrack->SelStart(), form.rangePage->rangeTrack->SelEnd(),
          form.rangePage->rangeTrack->Position()};
}

// The labels are found by object name, so these two names must stay in step with the page:
// findChild gives null for a name it does not find, and the callers use the result at once.
const QLabel* ProblemLabel(const RangePage* page, bool start) {
  return page->findChild<QLabel*>(start ? QStringLiteral("startFrameProblem") : QStringLiteral("endFrameProblem"));
}

// QCOMPARE on two Marks needs this operator. It sits in the namespace of Marks so that
// argument-dependent lookup finds it from inside Qt's templates.
bool operator==(const Marks& a, const Marks& b) { return a.start == b.start && a.end == b.end && a.thumb == b.thumb; }

// QCOMPARE finds this overload the same way and prints its text when a comparison fails. The text
// is allocated by QTest::toString and is Qt Test's to delete.
char* toString(const Marks& marks) {
  return QTest::toString(QStringLiteral("start %1, end %2, thumb %3").arg(marks.start).arg(marks.end).arg(marks.thumb));
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a partner
// named _data once for each row of it. Tests that need the window build their own Wizard, so no
// marks or texts carry over from one row to the next.
class RangeSelectorTest : public QObject {
  Q_OBJECT

 private slots:
  // Called once before the first test, whereas init() is called again before each row. The cut is
  // therefore already chosen when a test constructs its Wizard.
  void initTestCase() { NameApplication(*qApp); }
  // The range is counted and written here as the faithful cut takes it.
  void init() { ChooseFaithfulCutForNewWindows(); }

  void PageTwoOpensOnTheFullRange_data();
  void PageTwoOpensOnTheFullRange();
  void ThumbShowsItsFrame_data();
  void ThumbShowsItsFrame();
  void NotificationWithoutMoveStillTakesThePosition();
  void DragBeyondTheOtherMark_data();
  void DragBeyondTheOtherMark();
  void ClickInTheChannelPagesTowardIt();
  void TypedFrameMovesItsMark_data();
  void TypedFrameMovesItsMark();
  void RefusedMarkIsTakenOnceItFits();
  void LeavingPageTwoRunsTheExitHandler_data();
  void LeavingPageTwoRunsTheExitHandler();
  void NextByItsAcceleratorWaitsForARefusedMark();
  void ComingBackStartsOverInStartMode();
  void KeyboardOrderOfPageTwo();
  void ChosenRangeWritesTheCliCut_data();
  void ChosenRangeWritesTheCliCut();
  void RenderSelectionAtBothScales();
  // Checks two constants of the scale against each other and needs no window. Only the sign of the
  // difference matters, not its size.
  void ScaledStepLiesJustBelowItsFraction();
};

// The expected spacing is a twentieth of the track's maximum, rounded down: 1000 / 20 = 50, and
// both 32768 / 20 and 32767 / 20 give 1638.
void RangeSelectorTest::PageTwoOpensOnTheFullRange_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("spacing");
  // 19 / 20 rounds down to 0, the largest source for which that happens; 20 frames would already
  // give a spacing of 1.
  QTest::newRow("19 frames: no ticks, no page") << 19 << 19 << 0;
  QTest::newRow("1000 frames") << 1000 << 1000 << 50;
  QTest::newRow("32768 frames: the last direct track") << 32768 << 32768 << 1638;
  // One frame more than the row above changes the track: its maximum drops to 32767 and no longer
  // grows with the source, as the 40000 row shows.
  QTest::newRow("32769 frames: scaled") << 32769 << 32767 << 1638;
  QTest::newRow("40000 frames: scaled") << 40000 << 32767 << 1638;
}

void RangeSelectorTest::PageTwoOpensOnTheFullRange() {
  QFETCH(int, frames);
  QFETCH(int, maximum);
  QFETCH(int, spacing);
  Wizard wizard;
  OpenPageTwo(wizard, frames);
  const MainWindow& form = wizard.form;
  QCOMPARE(form.rangePage->rangeTrack->minimum(), 0);
  QCOMPARE(form.rangePage->rangeTrack->maximum(), maximum);
  QCOMPARE(form.rangePage->rangeTrack->tickInterval(), spacing);
  QCOMPARE(form.rangePage->rangeTrack->pageStep(), spacing);
  // The end mark stands on the track's maximum, but the end edit below must show the source's
  // frame count. For 32769 frames that is position 32767 beside the text 32769.
  QCOMPARE(MarksOf(form), (Marks{0, maximum, 0}));
  QCOMPARE(form.rangePage->startFrameEdit->text(), "0");
  QCOMPARE(form.rangePage->endFrameEdit->text(), QString::number(frames));
  QCOMPARE(form.rangePage->markToggleButton->text(), "START");
  QVERIFY(form.rangePage->markRules().EditingStart());
  QCOMPARE(QApplication::focusWidget(), form.rangePage->startFrameEdit);
}

// `from` and `position` are track positions before and after the key; `shown` is the frame that
// the edit must then display.
void RangeSelectorTest::ThumbShowsItsFrame_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<bool>("end_mode");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("shown");
  // 16384 * 32769 / 32767 is about 16385.00003, so the fraction rounds down to 16385. The product
  // lies so close to the whole number that a slightly smaller factor would show 16384 instead.
  QTest::newRow("scaled 16384 is just above frame 16385")
      << 32769 << true << 16383 << int(Qt::Key_Right) << 16384 << "16385";
  QTest::newRow("scaled last position is the last frame") << 32769 << true << 0 << int(Qt::Key_End) << 32767 << "32769";
  // With one frame fewer the track is direct, and the same key from the same position shows the
  // position itself.
  QTest::newRow("direct 16384 is frame 16384") << 32768 << true << 16383 << int(Qt::Key_Right) << 16384 << "16384";
  QTest::newRow("Page Down moves a page") << 1000 << false << 0 << int(Qt::Key_PageDown) << 50 << "50";
  QTest::newRow("Up moves toward the start") << 1000 << true << 1000 << int(Qt::Key_Up) << 999 << "999";
  // A page is 1638 positions, so the thumb goes from 32767 to 31129. 31129 * 40000 / 32767 is
  // about 38000.4, shown as 38000.
  QTest::newRow("Page Up on the scaled track") << 40000 << true << 32767 << int(Qt::Key_PageUp) << 31129 << "38000";
  QTest::newRow("Home") << 40000 << false << 20000 << int(Qt::Key_Home) << 0 << "0";
}

// Keys on the track bar: the thumb's frame goes into the edit of its mark.
void RangeSelectorTest::ThumbShowsItsFrame() {
  QFETCH(int, frames);
  QFETCH(bool, end_mode);
  QFETCH(int, from);
  QFETCH(int, key);
  QFETCH(int, position);
  QFETCH(QString, shown);
  Wizard wizard;
  OpenPageTwo(wizard, frames);
  MainWindow& form = wizard.form;
  if (end_mode) QTest::mouseClick(form.rangePage->markToggleButton, Qt::LeftButton);
  QCOMPARE(form.rangePage->markToggleButton->text(), end_mode ? "END" : "START");
  // First the focus: leaving the start edit puts the thumb on the start mark.
  form.rangePage->rangeTrack->setFocus();
  // Puts the thumb where a single key press must lead to the expected position, such as 16383
  // before Right for 16384. Only the key press is under test.
  form.rangePage->rangeTrack->SetPosition(from);

  QTest::keyClick(form.rangePage->rangeTrack, Qt::Key(key));
  QCOMPARE(form.rangePage->rangeTrack->Position(), position);
  QCOMPARE((end_mode ? form.rangePage->endFrameEdit : form.rangePage->startFrameEdit)->text(), shown);
  // The mark is compared in track positions and the edit above in frames, so an error in the
  // conversion shows up apart from an error in moving the mark.
  QCOMPARE(end_mode ? form.rangePage->rangeTrack->SelEnd() : form.rangePage->rangeTrack->SelStart(), position);
  QCOMPARE(form.rangePage->writeButton->isEnabled(),
           form.rangePage->rangeTrack->SelStart() < form.rangePage->rangeTrack->SelEnd());
}

// A key that finds the thumb where it is still reports it, read afresh.
void RangeSelectorTest::NotificationWithoutMoveStillTakesThePosition() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  // Refused: the text stays, the mark and the thumb stay at 0.
  TypeAndLeave(form.rangePage->startFrameEdit, "-5");
  QCOMPARE(MarksOf(form), (Marks{0, 1000, 0}));
  form.rangePage->rangeTrack->setFocus();
  // Home finds the thumb at 0 already. A handler that acted only on a changed position would leave
  // the refused "-5" in the edit; the report alone must replace it by "0".
  QTest::keyClick(form.rangePage->rangeTrack, Qt::Key_Home);
  QCOMPARE(MarksOf(form), (Marks{0, 1000, 0}));
  QCOMPARE(form.rangePage->startFrameEdit->text(), "0");
}

void RangeSelectorTest::DragBeyondTheOtherMark_data() {
  QTest::addColumn<bool>("end_mode");
  QTest::newRow("START past the end mark") << false;
  QTest::newRow("END past the start mark") << true;
}

// While the drag goes on the thumb is only put back; the move's end makes
// both marks meet, and NEXT follows.
void RangeSelectorTest::DragBeyondTheOtherMark() {
  QFETCH(bool, end_mode);
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  TrackBar* bar = form.rangePage->rangeTrack;
  QLineEdit* moved_edit = end_mode ? form.rangePage->endFrameEdit : form.rangePage->startFrameEdit;
  // Each branch leaves a valid range with the fixed mark inside the track: 600 to 1000 with the
  // end to be dragged, or 0 to 300 with the start to be dragged. The toggle is clicked only for
  // END, as the page opens in START mode.
  if (end_mode) {
    TypeAndLeave(form.rangePage->startFrameEdit, "600");
    TypeAndLeave(form.rangePage->endFrameEdit, "1000");
    QTest::mouseClick(form.rangePage->markToggleButton, Qt::LeftButton);
  } else {
    TypeAndLeave(form.rangePage->endFrameEdit, "300");
    TypeAndLeave(form.rangePage->startFrameEdit, "0");
  }
  // Leaving the edit moves the thumb to its mark; the drag starts from there.
  bar->setFocus();
  const Marks before = MarksOf(form);
  // The mark that is not dragged, and thus the furthest the thumb may go: END dragged to 200 stops
  // at 600, START dragged to 700 stops at 300.
  const int fixed_mark = end_mode ? 600 : 300;
  const QString text_before = moved_edit->text();
  QVERIFY(form.rangePage->writeButton->isEnabled());

  // The press must hit the thumb itself. A press beside it would land in the channel and move the
  // thumb by a page instead of starting a drag.
  QTest::mousePress(bar, Qt::LeftButton, {}, bar->PointOf(bar->Position()));
  QTest::mouseMove(bar, bar->PointOf(end_mode ? 200 : 700));
  QCOMPARE(bar->Position(), fixed_mark);
  // The marks are compared one by one because the thumb has already left its old place: it stands
  // on the fixed mark while both marks and the text are still those from before the drag.
  QCOMPARE(MarksOf(form).start, before.start);
  QCOMPARE(MarksOf(form).end, before.end);
  QCOMPARE(moved_edit->text(), text_before);

  // Released at the same point beyond the fixed mark, so the final position is held back just like
  // the one during the drag. With the marks equal the range is empty, which is why the button is
  // disabled below.
  QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->PointOf(end_mode ? 200 : 700));
  QCOMPARE(MarksOf(form), (Marks{fixed_mark, fixed_mark, fixed_mark}));
  QCOMPARE(moved_edit->text(), QString::number(fixed_mark));
  QVERIFY(!form.rangePage->writeButton->isEnabled());
}

void RangeSelectorTest::ClickInTheChannelPagesTowardIt() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  TrackBar* bar = form.rangePage->rangeTrack;
  // The thumb is at 0 and the click at 800, yet it moves by one page of 50 only and takes the
  // start mark with it. It does not jump to the point clicked.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PointOf(800));
  QCOMPARE(MarksOf(form), (Marks{50, 1000, 50}));
  QCOMPARE(form.rangePage->startFrameEdit->text(), "50");
  QCOMPARE(QApplication::focusWidget(), bar);
}

// `start`, `end` and `thumb` are track positions; the typed texts and the numbers within `problem`
// are frames. On the scaled rows the two must not be mixed up.
void RangeSelectorTest::TypedFrameMovesItsMark_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<QString>("first_end");    // typed into endFrameEdit first, when not empty
  QTest::addColumn<QString>("first_start");  // typed into startFrameEdit first, when not empty
  QTest::addColumn<bool>("into_end");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept_text");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<int>("thumb");        // on the START mark, START's mode being chosen
  QTest::addColumn<bool>("writable");    // NEXT follows the range typed
  QTest::addColumn<QString>("problem");  // beside the edit typed in
  const QString wanted = QStringLiteral(" is not a frame: a frame number or a time h:mm:ss.mmm is wanted");
  // A frame past the last one is taken as it is: the end mark becomes 2000 although the track's
  // maximum is 1000, and the range may be written.
  QTest::newRow("end beyond the track") << 1000 << ""
                                        << "" << true << "2000"
                                        << "2000" << 0 << 2000 << 0 << true << "";
  QTest::newRow("start past the end mark") << 1000 << "300"
                                           << "" << false << "500"
                                           << "500" << 0 << 300 << 0 << false << "START 500 lies after END 300";
  // The thumb is expected at 40 even though the end edit was the last one left, because the page
  // is still in START mode.
  QTest::newRow("end below the start mark") << 1000 << "300"
                                            << "40" << true << "20"
                                            << "20" << 40 << 300 << 40 << false << "END 20 lies before START 40";
  // -5 also lies before START 40, but the message says that it is no frame at all: the form of the
  // text is judged before its order.
  QTest::newRow("end below 0") << 1000 << "300"
                               << "40" << true << "-5"
                               << "-5" << 40 << 300 << 40 << false << "END '-5'" + wanted;
  QTest::newRow("hexadecimal start") << 1000 << ""
                                     << "" << false << "0x10"
                                     << "0x10" << 0 << 1000 << 0 << false << "START '0x10'" + wanted;
  // Two seconds become frame 50, which is 25 frames a second. This is the one row whose text is
  // replaced, since the edit shows frames once a time has been understood.
  QTest::newRow("a time becomes its frame") << 1000 << ""
                                            << "" << false << "0:00:02.000"
                                            << "50" << 50 << 1000 << 50 << true << "";
  // The message names the frames 50000 and 40000. The end mark's position of 32767 must not appear
  // in it.
  QTest::newRow("scaled start past the end")
      << 40000 << ""
      << "" << false << "50000"
      << "50000" << 0 << 32767 << 0 << false << "START 50000 lies after END 40000";
  // 16385 * 32767 / 32769 falls just short of 16384 and rounds down to 16383. Position 16384 shows
  // this same frame when a key reaches it, so going from frame to position and back may lose a
  // step; the edit must therefore keep the typed number and not recompute it from the mark.
  QTest::newRow("scaled start 16385 of 32769") << 32769 << ""
                                               << "" << false << "16385"
                                               << "16385" << 16383 << 32767 << 16383 << true << "";
  // A parser for floating-point numbers would read 1000 here. Only plain digits or a time count as
  // a frame.
  QTest::newRow("scaled start with an exponent") << 40000 << ""
                                                 << "" << false << "1e3"
                                                 << "1e3" << 0 << 32767 << 0 << false << "START '1e3'" + wanted;
}

// What is typed stays as typed: a mark that cannot be used stays where it
// was, NEXT waits and the reason stands beside the edit.
void RangeSelectorTest::TypedFrameMovesItsMark() {
  QFETCH(int, frames);
  QFETCH(QString, first_end);
  QFETCH(QString, first_start);
  QFETCH(bool, into_end);
  QFETCH(QString, typed);
  QFETCH(QString, kept_text);
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(int, thumb);
  QFETCH(bool, writable);
  QFETCH(QString, problem);
  Wizard wizard;
  OpenPageTwo(wizard, frames);
  RangePage* page = wizard.form.rangePage;
  // The end goes first, then the start: 300 is valid against the opening start of 0, and 40 is
  // then valid against 300.
  if (!first_end.isEmpty()) TypeAndLeave(page->endFrameEdit, first_end);
  if (!first_start.isEmpty()) TypeAndLeave(page->startFrameEdit, first_start);

  QLineEdit* edit = into_end ? page->endFrameEdit : page->startFrameEdit;
  // Watches for an error box while the edit is left. A refusal must appear only in the label
  // beside the edit, so a box that was shown fails the test with its text.
  SeenBox box;
  CloseNextErrorBox(box);
  TypeAndLeave(edit, typed);
  QVERIFY2(!box.shown, qPrintable(box.text));
  QCOMPARE(edit->text(), kept_text);
  QCOMPARE(MarksOf(wizard.form), (Marks{start, end, thumb}));
  QCOMPARE(page->writeButton->isEnabled(), writable);
  // The helper's flag asks for the START label, hence the negation: typing into the end edit looks
  // up the END label. The other edit's label must stay empty.
  const QLabel* shown = ProblemLabel(page, !into_end);
  QCOMPARE(shown->text(), problem);
  QVERIFY(ProblemLabel(page, into_end)->text().isEmpty());
}

// A refused mark is taken once the other mark makes room for it; a mark
// the thumb or a key sets clears its refusal.
void RangeSelectorTest::RefusedMarkIsTakenOnceItFits() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  RangePage* page = wizard.form.rangePage;
  TypeAndLeave(page->startFrameEdit, "40");
  TypeAndLeave(page->endFrameEdit, "300");
  // 20 lies before the start of 40, so it is refused and stays in the edit as a pending text.
  TypeAndLeave(page->endFrameEdit, "20");
  QVERIFY(!ProblemLabel(page, false)->text().isEmpty());
  // The start of 10 leaves room for the pending 20. Both marks must now be set, though the end
  // edit was not touched again.
  TypeAndLeave(page->startFrameEdit, "10");
  QCOMPARE(page->startFrameEdit->text(), "10");
  QCOMPARE(page->endFrameEdit->text(), "20");
  QCOMPARE(page->rangeTrack->SelStart(), 10);
  QCOMPARE(page->rangeTrack->SelEnd(), 20);
  QVERIFY(ProblemLabel(page, false)->text().isEmpty());
  QVERIFY(page->writeButton->isEnabled());

  // 500 lies after the end of 20 and is refused, which sets up a refused text for the undo below
  // to pass over.
  TypeAndLeave(page->startFrameEdit, "500");
  QVERIFY(!page->writeButton->isEnabled());
  // The undo history holds only marks that were taken.
  page->currentPicture->setFocus();
  // Undo leads from the taken 10 back to 40, not from the refused 500 to 10. The key goes to the
  // picture because a line edit would use Ctrl+Z for its own text.
  QTest::keyClick(page->currentPicture, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(page->startFrameEdit->text(), "40");
  QVERIFY(ProblemLabel(page, true)->text().isEmpty());
  TypeAndLeave(page->startFrameEdit, "500");
  page->rangeTrack->setFocus();
  // Home sets the start mark to 0 through the thumb. That replaces the refused 500 in the edit,
  // clears its message and makes the range writable again.
  QTest::keyClick(page->rangeTrack, Qt::Key_Home);
  QCOMPARE(page->startFrameEdit->text(), "0");
  QVERIFY(ProblemLabel(page, true)->text().isEmpty());
  QVERIFY(page->writeButton->isEnabled());
}

void RangeSelectorTest::LeavingPageTwoRunsTheExitHandler_data() {
  QTest::addColumn<bool>("by_next");
  QTest::newRow("NEXT by its accelerator") << true;
  QTest::newRow("Previous by its accelerator") << false;
}

// The accelerators press a button without taking the focus from the edit;
// the exit handler still turns the typed time into its frame.
void RangeSelectorTest::LeavingPageTwoRunsTheExitHandler() {
  QFETCH(bool, by_next);
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  TypeAndLeave(form.rangePage->endFrameEdit, "300");
  // Types without leaving the edit, so the time is still unconverted text when the accelerator
  // arrives; the focus check below confirms it.
  TypeOver(form.rangePage->startFrameEdit, "0:00:02.000");
  QCOMPARE(QApplication::focusWidget(), form.rangePage->startFrameEdit);

  // Sent to the window and not to the edit, so that the key is matched against the buttons'
  // shortcuts while the edit keeps the focus.
  QTest::keyClick(form.windowHandle(), by_next ? Qt::Key_N : Qt::Key_P, Qt::AltModifier);
  // A button pressed by its accelerator shows the press before it clicks.
  QTRY_COMPARE(wizard.Page(), by_next ? static_cast<QWidget*>(form.writePage) : form.sourcePage);
  // The edit belongs to a page no longer shown, but its text and mark can still be read: two
  // seconds have become frame 50, whichever way the page was left.
  QCOMPARE(form.rangePage->startFrameEdit->text(), "50");
  QCOMPARE(form.rangePage->rangeTrack->SelStart(), 50);
  if (by_next) QVERIFY(wizard.WritingLog().contains("[INFO] Start Position: "));
}

// A mark refused as the accelerator leaves its edit holds NEXT back: nothing is written.
void RangeSelectorTest::NextByItsAcceleratorWaitsForARefusedMark() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  TypeAndLeave(form.rangePage->endFrameEdit, "300");
  // No frame number: the band keeps the last mark while it is typed.
  TypeOver(form.rangePage->startFrameEdit, "0x10");
  // The button has to be enabled at this point, or the accelerator would do nothing and the test
  // would pass without the exit handler having refused the mark.
  QVERIFY(form.rangePage->writeButton->isEnabled());

  QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
  QTRY_VERIFY(!form.rangePage->writeButton->isEnabled());
  // The click follows the accelerator's press after a delay. Waiting past it gives a wrong page
  // change the time to happen before the page is checked.
  QTest::qWait(300);
  QCOMPARE(wizard.Page(), form.rangePage);
  // The target may exist as an empty file or not at all; either way no byte of a cut may be in it.
  QVERIFY(!QFile::exists(wizard.PathOf("target.mpg")) || QFileInfo(wizard.PathOf("target.mpg")).size() == 0);
  QCOMPARE(form.rangePage->startFrameEdit->text(), "0x10");
}

// The range starts over in START mode, the whole source, NEXT enabled again.
void RangeSelectorTest::ComingBackStartsOverInStartMode() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  QTest::mouseClick(form.rangePage->markToggleButton, Qt::LeftButton);
  form.rangePage->rangeTrack->setFocus();
  // In END mode Home takes the end mark to 0, where the start mark is. The empty range disables
  // NEXT, so the reset has a mode, a mark and a button state to undo.
  QTest::keyClick(form.rangePage->rangeTrack, Qt::Key_Home);
  QCOMPARE(form.rangePage->rangeTrack->SelEnd(), 0);
  QVERIFY(!form.rangePage->writeButton->isEnabled());

  QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  QCOMPARE(form.rangePage->markToggleButton->text(), "START");
  QVERIFY(form.rangePage->markRules().EditingStart());
  QCOMPARE(MarksOf(form), (Marks{0, 1000, 0}));
  QCOMPARE(form.rangePage->endFrameEdit->text(), "1000");
  QVERIFY(form.rangePage->writeButton->isEnabled());
}

void RangeSelectorTest::KeyboardOrderOfPageTwo() {
  Wizard wizard;
  OpenPageTwo(wizard, 1000);
  MainWindow& form = wizard.form;
  const RangePage& page = *form.rangePage;
  // Tab passes over disabled widgets, so this order also requires each widget listed to be enabled
  // after a plain analysis, NEXT among them.
  const QList<QWidget*> order = {page.startFrameEdit, page.markToggleButton, page.endFrameEdit,  page.filmStrip,
                                 page.rangeTrack,     page.currentPicture,   page.segmentList,   page.addSourceButton,
                                 page.loadListButton, page.trimOverlapCheck, page.exactCutCheck, page.frameExactCheck,
                                 page.previousButton, page.writeButton,      page.analysisLog};
  // The focus is checked before each Tab, so the first round also confirms that the page opens on
  // the start edit. The Tab after the last widget leads to nothing that is checked.
  for (QWidget* expected : order) {
    QCOMPARE(QApplication::focusWidget(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

void RangeSelectorTest::ChosenRangeWritesTheCliCut_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("plain, direct track") << "plain";
  QTest::newRow("DAT, direct track") << "dat";
  QTest::newRow("plain, scaled track") << "scaled";
}

// Mouse, keys and edits choose the range; the window then writes what the
// command line writes for the same two texts.
void RangeSelectorTest::ChosenRangeWritesTheCliCut() {
  QFETCH(QString, kind);
  Wizard wizard;
  MainWindow& form = wizard.form;
  TrackBar* bar = form.rangePage->rangeTrack;
  QByteArray bytes;
  if (kind == "plain") bytes = PlainStream({.packs = 600});
  if (kind == "dat") bytes = DatFile({.packs = 600});
  // 200000 frames on 32767 steps are about six frames to a position. A cut taken from the marks'
  // positions could therefore miss the frames named in the edits.
  if (kind == "scaled") bytes = PlainStreamOfFrames(200000);
  const QString source = wizard.Store("source", bytes);
  const QString target = wizard.PathOf("window-cut.mpg");
  wizard.Analyse(source, target);

  bar->setFocus();
  // Two pages and one step from 0. On the scaled track this is 2 * 1638 + 1 = 3277, which
  // corresponds to about frame 20001.
  QTest::keyClick(bar, Qt::Key_PageDown);
  QTest::keyClick(bar, Qt::Key_PageDown);
  QTest::keyClick(bar, Qt::Key_Right);
  QTest::mouseClick(form.rangePage->markToggleButton, Qt::LeftButton);
  QTest::mousePress(bar, Qt::LeftButton, {}, bar->PointOf(bar->Position()));
  // Multiplied before it is divided, so only the last step rounds: 32767 * 3 / 4 is 24575, while
  // dividing first would give 24573.
  QTest::mouseMove(bar, bar->PointOf(bar->maximum() * 3 / 4));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->PointOf(bar->maximum() * 3 / 4));
  QTest::keyClick(bar, Qt::Key_Left);
  QVERIFY(form.rangePage->startFrameEdit->text() != "0");
  // The last digit typed over; NEXT then takes the focus and the exit handler runs.
  QTest::mouseClick(form.rangePage->endFrameEdit, Qt::LeftButton);
  QTest::keyClick(form.rangePage->endFrameEdit, Qt::Key_End);
  // Replacing the last digit by 0 lowers the end by at most 9 frames, so the range stays valid
  // while its end becomes a typed frame and no longer the one the thumb had set.
  QTest::keyClick(form.rangePage->endFrameEdit, Qt::Key_Backspace);
  QTest::keyClick(form.rangePage->endFrameEdit, Qt::Key_0);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  // Nothing is waited for: the page has changed and the write has finished by the time the click
  // returns.
  QCOMPARE(wizard.Page(), form.writePage);
  QVERIFY(form.writePage->doneButton->isEnabled());
  const QString start_text = form.rangePage->startFrameEdit->text();
  const QString end_text = form.rangePage->endFrameEdit->text();
  QVERIFY(start_text.toInt() < end_text.toInt());
  QVERIFY(end_text.endsWith('0'));

  const QString cli_target = wizard.PathOf("cli-cut.mpg");
  QProcess cli;
  // The command line is given the texts of the edits, not the track positions, so equal files show
  // that the window also cuts at the frames displayed.
  cli.start(QStringLiteral(SPLICERY_CLI), {"cut", source, cli_target, "--start", start_text, "--end", end_text});
  QVERIFY(cli.waitForFinished());
  QCOMPARE(cli.exitCode(), 0);
  const QByteArray cut = ReadWhole(target);
  QVERIFY(cut.size() > 8);
  // Two full copies would also equal each other. A cut smaller than the source shows that the
  // range was really applied.
  QVERIFY(cut.size() < bytes.size());
  QCOMPARE(cut, ReadWhole(cli_target));
}

void RangeSelectorTest::RenderSelectionAtBothScales() {
  const QString folder = QStringLiteral(SPLICERY_RENDER_DIR);
  // One source for each kind of track, with a Wizard of its own. The selection runs from a quarter
  // to seven tenths: 250 to 700, and 10000 to 28000.
  for (const int frames : {1000, 40000}) {
    Wizard wizard;
    OpenPageTwo(wizard, frames);
    MainWindow& form = wizard.form;
    TypeAndLeave(form.rangePage->startFrameEdit, QString::number(frames / 4));
    TypeAndLeave(form.rangePage->endFrameEdit, QString::number(frames * 7 / 10));
    const QString scale = frames > FrameScale::kLargestDirect ? "scaled" : "direct";
    // The pictures are saved for viewing and not compared with anything; the test fails only if
    // one cannot be written, for instance because the folder does not exist.
    QVERIFY(form.grab().save(folder + "/range_page2_" + scale + ".png"));
  }
}

SPLICERY_TEST_SUITE(RangeSelectorTest, kWidgets)
void RangeSelectorTest::ScaledStepLiesJustBelowItsFraction() {
  // The fused product is exact before its one rounding, so it shows the sign of c * n - 1.
  QVERIFY(std::fmal(FrameScale::kOneOverTrackSteps, FrameScale::kScaledMaximum, -1.0L) < 0);
}

#include "range_selector_test.moc"
