// Every control of every page is reached from the keyboard: Tab goes to
// each once, in the order a reader takes them, and each button and check
// box has a key of its own on its page.
#include <QAbstractButton>
#include <QCheckBox>
#include <QtTest>
#include <algorithm>

#include "tab_chain.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

QStringList NamesOf(const QList<QWidget*>& controls) {
  QStringList names;
  for (const QWidget* control : controls) names << control->objectName();
  return names;
}

QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

}  // namespace

class KeyboardReachTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void TabReachesEveryControlInReadingOrder_data();
  void TabReachesEveryControlInReadingOrder();
  void EveryButtonHasAKeyOfItsOwn_data();
  void EveryButtonHasAKeyOfItsOwn();
  void KeysPressTheirControls_data();
  void KeysPressTheirControls();
  void SpacePressesTheFocusedControl();
};

void KeyboardReachTest::TabReachesEveryControlInReadingOrder_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<bool>("all_enabled");  // every control on, as some are only in some states
  for (const int page : {1, 2, 3}) {
    QTest::addRow("page %d as opened", page) << page << false;
    QTest::addRow("page %d, every control on", page) << page << true;
  }
}

void KeyboardReachTest::TabReachesEveryControlInReadingOrder() {
  QFETCH(int, page);
  QFETCH(bool, all_enabled);
  Wizard wizard;
  QWidget* shown = OpenPage(wizard, page);
  if (all_enabled) {
    for (QWidget* control : shown->findChildren<QWidget*>()) control->setEnabled(true);
  }
  const QList<QWidget*> reachable = TabReachable(*shown);
  QVERIFY(reachable.size() >= 2);
  const QList<QWidget*> chain = TabChain(*shown, FirstInReadingOrder(reachable));
  QCOMPARE(Sorted(NamesOf(chain)), Sorted(NamesOf(reachable)));
  const QStringList breaks = ReadingOrderBreaks(chain);
  QVERIFY2(breaks.isEmpty(), qPrintable(breaks.join("; ")));

  // The keys go as the chain says, round to the first again.
  chain.first()->setFocus(Qt::TabFocusReason);
  for (QWidget* expected : chain + QList<QWidget*>{chain.first()}) {
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

void KeyboardReachTest::EveryButtonHasAKeyOfItsOwn_data() {
  QTest::addColumn<QString>("page");
  QTest::newRow("page 1") << "sourcePage";
  QTest::newRow("page 2") << "rangePage";
  QTest::newRow("page 3") << "writePage";
}

// Read from the controls alone: nothing needs to be shown.
void KeyboardReachTest::EveryButtonHasAKeyOfItsOwn() {
  QFETCH(QString, page);
  MainWindow form;
  const QStringList problems = KeyProblems(*form.findChild<QWidget*>(page));
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
}

void KeyboardReachTest::KeysPressTheirControls_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QString>("control");
  QTest::newRow("START/END toggle") << 2 << (Qt::ALT | Qt::Key_S) << "markToggleButton";
  QTest::newRow("Exact cut") << 2 << (Qt::ALT | Qt::Key_E) << "exactCutCheck";
  QTest::newRow("Frame-exact") << 2 << (Qt::ALT | Qt::Key_F) << "frameExactCheck";
  QTest::newRow("Up") << 2 << (Qt::ALT | Qt::Key_U) << "moveUpButton";
  QTest::newRow("Down") << 2 << (Qt::ALT | Qt::Key_D) << "moveDownButton";
  QTest::newRow("Remove") << 2 << (Qt::ALT | Qt::Key_M) << "removeSegmentButton";
  QTest::newRow("Cancel") << 3 << QKeyCombination(Qt::Key_Escape) << "cancelButton";
}

// Twice: a toggle whose text changes keeps its key.
void KeyboardReachTest::KeysPressTheirControls() {
  QFETCH(int, page);
  QFETCH(QKeyCombination, key);
  QFETCH(QString, control);
  Wizard wizard;
  QWidget* shown = OpenPage(wizard, page);
  // Page 3's write is over before its buttons are tried: its end turns Cancel off.
  QTRY_VERIFY(wizard.form.writePage->doneButton->isEnabled() || page != 3);
  auto* button = shown->findChild<QAbstractButton*>(control);
  QVERIFY(button != nullptr);
  // Pressed by its key, whatever it then does.
  button->setEnabled(true);
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  for (int time = 1; time <= 2; ++time) {
    QTest::keyClick(&wizard.form, key.key(), key.keyboardModifiers());
    QTRY_COMPARE(clicked.size(), time);
    button->setEnabled(true);
  }
}

// Page 2 plays on Space wherever the focus is, but a check box or button
// reached with Tab is pressed by Space.
void KeyboardReachTest::SpacePressesTheFocusedControl() {
  Wizard wizard;
  auto* page = static_cast<RangePage*>(OpenPage(wizard, 2));
  const bool exact = page->exactCutCheck->isChecked();
  page->exactCutCheck->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->exactCutCheck, Qt::Key_Space);
  QCOMPARE(page->exactCutCheck->isChecked(), !exact);

  const QString mode = page->markToggleButton->text();
  page->markToggleButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->markToggleButton, Qt::Key_Space);
  QTRY_VERIFY(page->markToggleButton->text() != mode);
}

SPLICERY_TEST_SUITE(KeyboardReachTest, kWidgets)
#include "keyboard_reach_test.moc"
