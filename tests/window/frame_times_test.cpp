// Page 2's times: each frame edit and each end of the track shows its frame
// as h:mm:ss.mmm at the source's picture rate, and follows the edits.
#include <QLineEdit>
#include <QtTest>

#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

// The expected times are the frame number over 25, in seconds. init() is not defined here, so
// settings are not cleared between tests, and each test makes its own wizard and source.
class FrameTimesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void EndsOfTheTrackShowTheirTimes_data();
  void EndsOfTheTrackShowTheirTimes();
  void TimesFollowTheEdits_data();
  void TimesFollowTheEdits();
  void TimesFollowTheThumb();
};

// PlainStreamOfFrames makes 25-picture streams.
void FrameTimesTest::EndsOfTheTrackShowTheirTimes_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<QString>("end_time");
  // The end stands at the frame count, not at the last picture's number: 19 / 25 = 0.760 s, where
  // 18 would give 0.720.
  QTest::newRow("under a second") << 19 << "0:00:00.760";
  QTest::newRow("a minute and a frame") << 1501 << "0:01:00.040";
  // 100000 / 25 = 4000 s, which is 1 h 6 min 40 s; the scaling of the track must not round the
  // time.
  QTest::newRow("scaled track, over an hour") << 100000 << "1:06:40.000";
}

void FrameTimesTest::EndsOfTheTrackShowTheirTimes() {
  QFETCH(int, frames);
  QFETCH(QString, end_time);
  Wizard wizard;
  wizard.Analyse(wizard.Store("source.mpg", PlainStreamOfFrames(frames)), wizard.PathOf("target.mpg"));
  MainWindow& form = wizard.form;
  QCOMPARE(wizard.Page(), form.rangePage);
  QCOMPARE(form.rangePage->firstFrameTime->text(), QStringLiteral("0:00:00.000"));
  QCOMPARE(form.rangePage->lastFrameTime->text(), end_time);
  // Nobody has touched the edits yet, so they stand at the two ends of the track and show the same
  // times.
  QCOMPARE(form.rangePage->startFrameTime->text(), QStringLiteral("0:00:00.000"));
  QCOMPARE(form.rangePage->endFrameTime->text(), end_time);
}

// 24 and 25 lie on either side of a full second, and 4512 / 25 = 180.48 s carries into minutes.
// Text that is no frame number leaves the time blank: "12a" must not be read as 12, which would
// show 0:00:00.480.
void FrameTimesTest::TimesFollowTheEdits_data() {
  QTest::addColumn<bool>("start_edit");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("time");
  QTest::newRow("start, within the first second") << true << "24"
                                                  << "0:00:00.960";
  QTest::newRow("start, a second on") << true << "25"
                                      << "0:00:01.000";
  QTest::newRow("end, minutes") << false << "4512"
                                << "0:03:00.480";
  QTest::newRow("start, not a number") << true << "12a"
                                       << "";
  QTest::newRow("end, negative") << false << "-3"
                                 << "";
  QTest::newRow("end, emptied") << false << ""
                                << "";
}

// The time changes with every keystroke, before the edit is left.
void FrameTimesTest::TimesFollowTheEdits() {
  QFETCH(bool, start_edit);
  QFETCH(QString, typed);
  QFETCH(QString, time);
  Wizard wizard;
  wizard.Analyse(wizard.Store("source.mpg", PlainStreamOfFrames(6000)), wizard.PathOf("target.mpg"));
  MainWindow& form = wizard.form;
  QLineEdit* edit = start_edit ? form.rangePage->startFrameEdit : form.rangePage->endFrameEdit;
  QLabel* label = start_edit ? form.rangePage->startFrameTime : form.rangePage->endFrameTime;
  QTest::mouseClick(edit, Qt::LeftButton);
  // Select all and delete, so that the typed text replaces the number already there. In the
  // emptied row no keys follow, and this deletion alone has to blank the time.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, typed);
  QCOMPARE(label->text(), time);
  // 6000 / 25 = 240 s: the end of the track keeps its time whatever is typed, even when the end
  // edit holds no number.
  QCOMPARE(form.rangePage->lastFrameTime->text(), QStringLiteral("0:04:00.000"));
}

// The other direction: the track moves and the edit and its time follow. No thumb is picked first,
// so the key moves the start one; a page is 50 frames on this track of 1000, and 50 / 25 = 2 s.
void FrameTimesTest::TimesFollowTheThumb() {
  Wizard wizard;
  wizard.Analyse(wizard.Store("source.mpg", PlainStreamOfFrames(1000)), wizard.PathOf("target.mpg"));
  MainWindow& form = wizard.form;
  form.rangePage->rangeTrack->setFocus();
  QTest::keyClick(form.rangePage->rangeTrack, Qt::Key_PageDown);
  QCOMPARE(form.rangePage->startFrameEdit->text(), QStringLiteral("50"));
  QCOMPARE(form.rangePage->startFrameTime->text(), QStringLiteral("0:00:02.000"));
}

SPLICERY_TEST_SUITE(FrameTimesTest, kWidgets)
#include "frame_times_test.moc"
