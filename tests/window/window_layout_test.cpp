// The window's layout: as small as it can be made, every control of every
// page still shows whole and apart from the others; made larger, the page's
// log takes the room (on page 2 shared with the pictures and the segment
// list) and the buttons keep to the corner. On page 2 the current picture
// is the largest at every size, and the filmstrip's picture tip stays on
// the screen and clear of the strip's tooltip.
#include <QScreen>
#include <QtTest>

#include "test_suites.h"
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
// button (wrapped at its width, for a label that wraps), the least Qt gives
// it for anything else.
QSize WholeSize(const QWidget* control) {
  QSize whole = control->minimumSizeHint().expandedTo(control->minimumSize());
  const auto* label = qobject_cast<const QLabel*>(control);
  if (label != nullptr && label->wordWrap()) {
    whole.setHeight(std::max(whole.height(), label->heightForWidth(label->width())));
  } else if (label != nullptr || control->inherits("QAbstractButton")) {
    whole = whole.expandedTo(control->sizeHint());
  }
  return whole.boundedTo(control->maximumSize());
}

// The longest captions page 2 shows under its pictures.
void ShowLongestCaptions(RangePage& page) {
  page.firstPictureCaption->setText(QStringLiteral("First picture: 1234567  12:34:56.789"));
  page.lastPictureCaption->setText(QStringLiteral("Last picture: 1234567  12:34:56.789"));
  page.currentPictureCaption->setText(
      QStringLiteral("Picture 1234567: B, 12:34:56.789; a cut from here re-encodes 14 pictures"));
}

// Both frame edits refuse what was typed, a refusal too long for one line.
void ShowRefusals(MainWindow& form) {
  RangePage& page = *form.rangePage;
  for (QLineEdit* edit : {page.startFrameEdit, page.endFrameEdit}) {
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(QStringLiteral("twelve minutes and a half past the first picture of the second reel"));
    QVERIFY(!page.TakeTypedMarks());
  }
  for (const char* name : {"startFrameProblem", "endFrameProblem"}) {
    QVERIFY2(!page.findChild<QLabel*>(name)->text().isEmpty(), name);
  }
}

// The room a maximized window has: the screen's, less the frame, and never below the least.
QSize MaximizedSize(const MainWindow& form) {
  const QRect room = form.screen()->availableGeometry();
  const QSize frame = form.frameGeometry().size() - form.size();
  return (room.size() - frame).expandedTo(form.minimumSize());
}

// An index of `count` I pictures, enough for the filmstrip to name them.
std::shared_ptr<splicery::PictureIndex> IntraIndex(int count) {
  auto index = std::make_shared<splicery::PictureIndex>();
  for (int n = 0; n < count; ++n) index->pictures.emplace_back(n * 2324, n * 2324, splicery::PictureCodingType::Intra);
  return index;
}

// The layouts as the user sees them: a label that wraps asks for its height
// at its new width only once the resize has been laid out.
void Settle() {
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QWidget* ShownToolTip() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) return top;
  }
  return nullptr;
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

  void SmallestWindowShowsEveryControl_data();
  void SmallestWindowShowsEveryControl();
  void LogTakesTheRoomOfALargerWindow_data() { AddPageRows(); }
  void LogTakesTheRoomOfALargerWindow();
  void CurrentPictureIsTheLargest_data();
  void CurrentPictureIsTheLargest();
  void SegmentListTakesTheRoomOfAMaximizedWindow();
  void StripTipStaysOnScreenAndClearOfTheToolTip();
};

// A refusal shows only beside a text it refuses; shown, it must fit too.
void WindowLayoutTest::SmallestWindowShowsEveryControl_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<bool>("refused");  // every refusal line of the page shown
  QTest::newRow("page 1, paths refused") << "sourcePage" << true;
  QTest::newRow("page 2") << "rangePage" << false;
  QTest::newRow("page 2, frame edits refused") << "rangePage" << true;
  QTest::newRow("page 3") << "writePage" << false;
}

void WindowLayoutTest::SmallestWindowShowsEveryControl() {
  QFETCH(QString, page);
  QFETCH(bool, refused);
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.ShowPage(Named(form, page));
  if (refused && Named(form, page) == form.sourcePage) {
    QTest::keyClicks(form.sourcePage->sourceEdit, "/no/such/source.mpg");
    QTest::keyClicks(form.sourcePage->targetEdit, "/no/such/target.mpg");
  }
  // Page 2's captions at their longest must show whole too.
  if (Named(form, page) == form.rangePage) ShowLongestCaptions(*form.rangePage);
  // A refusal has the room of its line, wrapped if need be: it never widens the window past the screen.
  const int least_width = form.minimumSize().width();
  if (refused && Named(form, page) == form.rangePage) ShowRefusals(form);
  form.resize(1, 1);
  QTRY_COMPARE(form.size(), form.minimumSize());
  QVERIFY(!form.minimumSize().isEmpty());
  QCOMPARE(form.minimumSize().width(), least_width);
  Settle();

  const QList<QWidget*> controls = ControlsShownWith(form, Named(form, page));
  for (QWidget* control : controls) {
    const QRect place = PlaceInForm(form, control);
    QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    QVERIFY2(form.rect().contains(place), qPrintable(control->objectName()));
    QVERIFY2(control->width() >= WholeSize(control).width() && control->height() >= WholeSize(control).height(),
             qPrintable(QStringLiteral("%1 %2x%3, whole %4x%5")
                            .arg(control->objectName())
                            .arg(control->width())
                            .arg(control->height())
                            .arg(WholeSize(control).width())
                            .arg(WholeSize(control).height())));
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

void WindowLayoutTest::CurrentPictureIsTheLargest_data() {
  QTest::addColumn<bool>("maximized");
  QTest::newRow("smallest") << false;
  QTest::newRow("maximized") << true;
}

// The same picture in all three places: the current one shows larger both ways.
void WindowLayoutTest::CurrentPictureIsTheLargest() {
  QFETCH(bool, maximized);
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  wizard.ShowPage(&page);
  ShowLongestCaptions(page);
  const QSize size = maximized ? MaximizedSize(form) : form.minimumSize();
  form.resize(size);
  QTRY_COMPARE(form.size(), size);
  Settle();
  QImage picture(352, 240, QImage::Format_RGB888);
  picture.fill(Qt::darkCyan);
  for (PictureLabel* label : {page.firstPicture, page.currentPicture, page.lastPicture}) label->SetImage(picture);

  const QSize current = page.currentPicture->pixmap().size();
  for (const PictureLabel* side : {page.firstPicture, page.lastPicture}) {
    const QSize shown = side->pixmap().size();
    QVERIFY2(current.width() > shown.width() && current.height() > shown.height(),
             qPrintable(QStringLiteral("%1: %2x%3, the current one %4x%5")
                            .arg(side->objectName())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(current.width())
                            .arg(current.height())));
  }
}

// Grown to the screen, the list grows with the pictures' row rather than leave room empty under it.
void WindowLayoutTest::SegmentListTakesTheRoomOfAMaximizedWindow() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  RangePage& page = *form.rangePage;
  wizard.ShowPage(&page);
  const QSize roomy = form.minimumSize() + QSize(40, 40);
  form.resize(roomy);
  QTRY_COMPARE(form.size(), roomy);
  const int small_list = page.segmentList->height();
  const int small_picture = page.currentPicture->height();

  const QSize maximized = MaximizedSize(form);
  if (maximized.height() <= roomy.height()) QSKIP("the screen is no taller than the window");
  form.resize(maximized);
  QTRY_COMPARE(form.size(), maximized);
  QVERIFY(page.currentPicture->height() > small_picture);
  QCOMPARE(page.segmentList->height() - small_list, page.currentPicture->height() - small_picture);
}

// At the screen's right edge, the tip of the strip's last picture turns to
// the pointer's left; it never covers the strip's own tooltip.
void WindowLayoutTest::StripTipStaysOnScreenAndClearOfTheToolTip() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.Analyse(wizard.Store("source.mpg", PlainStreamOfFrames(100)), wizard.PathOf("target.mpg"));
  const QRect screen = form.screen()->availableGeometry();
  form.move(screen.topLeft());
  form.resize(MaximizedSize(form));
  FilmStrip* strip = form.rangePage->filmStrip;
  strip->SetIndex(IntraIndex(100));
  QTRY_VERIFY(strip->isVisible() && strip->width() > 0);

  const QPoint right_end = strip->mapFromGlobal(
      QPoint(std::min(strip->mapToGlobal(QPoint(strip->width() - 3, 0)).x(), screen.right() - 3), 0));
  const QPoint over(right_end.x(), strip->height() / 2);
  QTest::mouseMove(strip, over);
  QTRY_VERIFY(!strip->TipText().isEmpty());
  QHelpEvent help(QEvent::ToolTip, over, strip->mapToGlobal(over));
  QApplication::sendEvent(strip, &help);
  QTRY_VERIFY(ShownToolTip() != nullptr);

  QWidget* tip = nullptr;
  for (QWidget* child : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() && child->isVisible() && child != ShownToolTip()) tip = child;
  }
  QVERIFY(tip != nullptr);
  QVERIFY2(screen.contains(tip->frameGeometry()),
           qPrintable(
               QStringLiteral("tip at %1,%2 %3x%4").arg(tip->x()).arg(tip->y()).arg(tip->width()).arg(tip->height())));
  const QRect tooltip = ShownToolTip()->frameGeometry();
  QVERIFY2(!tip->frameGeometry().intersects(tooltip), qPrintable(QStringLiteral("tooltip at %1,%2 %3x%4, tip at %5,%6")
                                                                     .arg(tooltip.x())
                                                                     .arg(tooltip.y())
                                                                     .arg(tooltip.width())
                                                                     .arg(tooltip.height())
                                                                     .arg(tip->x())
                                                                     .arg(tip->y())));
  QVERIFY(!tip->frameGeometry().contains(strip->mapToGlobal(over)));
}

SPLICERY_TEST_SUITE(WindowLayoutTest, kWidgets)
#include "window_layout_test.moc"
