// The window's layout: as small as it can be made, every control of every
// page still shows whole and apart from the others; made larger, the page's
// log takes the room (on page 2 shared with the pictures) and the buttons
// keep to the corner.
#include <QtTest>

#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// The banner and the page: the controls a user sees at once.
QList<QWidget*> ControlsShownWith(MainWindow& form, QWidget* page) {
  QList<QWidget*> controls = {form.bannerPanel};
  for (QWidget* parent : {static_cast<QWidget*>(form.bannerPanel), page}) {
    for (QWidget* control : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->objectName().startsWith(QLatin1String("qt_"))) controls << control;
    }
  }
  return controls;
}

// The size below which a control is cut: its caption for a label or a
// button, the least Qt gives it for anything else.
QSize WholeSize(const QWidget* control) {
  QSize whole = control->minimumSizeHint().expandedTo(control->minimumSize());
  if (control->inherits("QLabel") || control->inherits("QAbstractButton"))
    whole = whole.expandedTo(control->sizeHint());
  return whole.boundedTo(control->maximumSize());
}

QRect PlaceInForm(const MainWindow& form, const QWidget* control) {
  return QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
}

void AddPageRows() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("corner_button");
  QTest::addColumn<QString>("picture");  // one that grows with the log, if any
  QTest::newRow("page 1") << "sourcePage"
                          << "aboutText"
                          << "nextButton"
                          << "";
  QTest::newRow("page 2") << "rangePage"
                          << "analysisLog"
                          << "writeButton"
                          << "currentPicture";
  QTest::newRow("page 3") << "writePage"
                          << "writingLog"
                          << "doneButton"
                          << "";
}

template <typename T = QWidget>
T* Named(MainWindow& form, const QString& name) {
  T* control = form.findChild<T*>(name);
  if (control == nullptr) qFatal("no control named %s", qPrintable(name));
  return control;
}

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void SmallestWindowShowsEveryControl_data() { AddPageRows(); }
  void SmallestWindowShowsEveryControl();
  void LogTakesTheRoomOfALargerWindow_data() { AddPageRows(); }
  void LogTakesTheRoomOfALargerWindow();
};

void WindowLayoutTest::SmallestWindowShowsEveryControl() {
  QFETCH(QString, page);
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.ShowPage(Named(form, page));
  // Page 1's refusals show only beside paths they refuse; shown, they must fit too.
  if (Named(form, page) == form.sourcePage) {
    QTest::keyClicks(form.sourcePage->sourceEdit, "/no/such/source.mpg");
    QTest::keyClicks(form.sourcePage->targetEdit, "/no/such/target.mpg");
  }
  form.resize(1, 1);
  QTRY_COMPARE(form.size(), form.minimumSize());
  QVERIFY(!form.minimumSize().isEmpty());

  const QList<QWidget*> controls = ControlsShownWith(form, Named(form, page));
  for (QWidget* control : controls) {
    const QRect place = PlaceInForm(form, control);
    QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    QVERIFY2(form.rect().contains(place), qPrintable(control->objectName()));
    QVERIFY2(control->width() >= WholeSize(control).width() && control->height() >= WholeSize(control).height(),
             qPrintable(control->objectName()));
    for (QWidget* other : controls) {
      if (other == control || other->parentWidget() != control->parentWidget()) continue;
      QVERIFY2(!place.intersects(PlaceInForm(form, other)),
               qPrintable(control->objectName() + " covers " + other->objectName()));
    }
  }
}

void WindowLayoutTest::LogTakesTheRoomOfALargerWindow() {
  QFETCH(QString, page);
  QFETCH(QString, log);
  QFETCH(QString, corner_button);
  QFETCH(QString, picture);
  Wizard wizard;
  MainWindow& form = wizard.form;
  QWidget* shown = Named(form, page);
  QWidget* memo = Named(form, log);
  QWidget* button = Named(form, corner_button);
  wizard.ShowPage(shown);
  // A little above the least, so that every control has the size it asks for.
  const QSize roomy = form.minimumSize() + QSize(40, 40);
  form.resize(roomy);
  QTRY_COMPARE(form.size(), roomy);
  const QSize small_log = memo->size();
  const QSize small_picture = picture.isEmpty() ? QSize() : Named(form, picture)->size();
  const QSize small_button = button->size();
  const QPoint button_from_corner = shown->rect().bottomRight() - button->geometry().bottomRight();

  const QSize more(300, 200);
  form.resize(roomy + more);
  QTRY_COMPARE(form.size(), roomy + more);
  if (picture.isEmpty()) {
    QCOMPARE(memo->size(), small_log + more);
  } else {
    QCOMPARE(memo->width(), small_log.width() + more.width());
    QVERIFY(memo->height() > small_log.height());
    const QSize grown = Named(form, picture)->size();
    QVERIFY(grown.width() > small_picture.width() && grown.height() > small_picture.height());
    QVERIFY(grown.height() - small_picture.height() > memo->height() - small_log.height());
  }
  QCOMPARE(button->size(), small_button);
  QCOMPARE(shown->rect().bottomRight() - button->geometry().bottomRight(), button_from_corner);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
