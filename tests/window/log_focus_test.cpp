// Each page's keyboard order goes round its own controls; the read-only logs
// take part like any other control: Tab and Shift+Tab go on from them, and a
// log with the focus shows it.
#include <QPlainTextEdit>
#include <QtTest>

#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

class LogFocusTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void TabGoesRoundThePage_data();
  void TabGoesRoundThePage();
  void TabGoesOnFromTheLog_data();
  void TabGoesOnFromTheLog();
  void FocusShowsOnTheLog_data() { TabGoesOnFromTheLog_data(); }
  void FocusShowsOnTheLog();
};

void LogFocusTest::TabGoesRoundThePage_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("page 1") << 1 << QStringList{"sourceEdit", "sourceBrowseButton", "targetEdit", "targetBrowseButton",
                                              "aboutText",  "nextButton",         "sourceEdit"};
  QTest::newRow("page 2") << 2 << QStringList{"analysisLog",     "startFrameEdit", "markToggleButton", "endFrameEdit",
                                              "filmStrip",       "rangeTrack",     "currentPicture",   "segmentList",
                                              "addSourceButton", "loadListButton", "trimOverlapCheck", "exactCutCheck",
                                              "frameExactCheck", "previousButton", "writeButton",      "analysisLog"};
  // Cancel is off once the write is done.
  QTest::newRow("page 3") << 3 << QStringList{"writingLog", "doneButton", "writingLog"};
}

// The pages' controls are ordered across the pages as on one form: Tab never
// reaches a control of a page that is not shown.
void LogFocusTest::TabGoesRoundThePage() {
  QFETCH(int, page);
  QFETCH(QStringList, order);
  Wizard wizard;
  OpenPage(wizard, page);
  wizard.form.findChild<QWidget*>(order.first())->setFocus(Qt::TabFocusReason);
  for (const QString& expected : order) {
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

void LogFocusTest::TabGoesOnFromTheLog_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("page 1") << 1 << "aboutText"
                          << "targetBrowseButton"
                          << "nextButton";
  // From the last control of the page round to the first.
  QTest::newRow("page 2") << 2 << "analysisLog"
                          << "writeButton"
                          << "startFrameEdit";
  // Cancel is off once the write is done.
  QTest::newRow("page 3") << 3 << "writingLog"
                          << "doneButton"
                          << "doneButton";
}

void LogFocusTest::TabGoesOnFromTheLog() {
  QFETCH(int, page);
  QFETCH(QString, log);
  QFETCH(QString, before);
  QFETCH(QString, after);
  Wizard wizard;
  OpenPage(wizard, page);
  auto* memo = wizard.form.findChild<QPlainTextEdit*>(log);
  const QString text = memo->toPlainText();

  memo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(memo, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), after);

  memo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), before);
  QCOMPARE(memo->toPlainText(), text);
}

// Reached with Tab, the log looks different from the log without the focus.
void LogFocusTest::FocusShowsOnTheLog() {
  QFETCH(int, page);
  QFETCH(QString, log);
  QFETCH(QString, before);
  Wizard wizard;
  OpenPage(wizard, page);
  auto* memo = wizard.form.findChild<QPlainTextEdit*>(log);

  wizard.form.findChild<QWidget*>(before)->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(!memo->hasFocus());
  const QImage without_focus = memo->grab().toImage();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_VERIFY(memo->hasFocus());
  QVERIFY(memo->grab().toImage() != without_focus);
}

SPLICERY_TEST_SUITE(LogFocusTest, kWidgets)
#include "log_focus_test.moc"
