// Page 2 as an editor: the keys that move the current picture and set the
// marks there, undo and redo, typed times, and the times shown, checked
// against ffprobe's reading of the corpus; NEXT and the thumb after every
// kind of change.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>
#include <cmath>

#include "media_probe.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// What ffprobe says of a source's pictures, in display order.
struct Probed {
  std::string types;
  std::vector<double> times;

  int Count() const { return static_cast<int>(types.size()); }
  // The next or previous I picture from `from`, or `from` when there is none.
  int IntraAfter(int from) const {
    const auto at = types.find('I', static_cast<std::size_t>(from) + 1);
    return at == std::string::npos ? from : static_cast<int>(at);
  }
  int IntraBefore(int from) const {
    if (from == 0) return 0;
    const auto at = types.rfind('I', static_cast<std::size_t>(from) - 1);
    return at == std::string::npos ? from : static_cast<int>(at);
  }
  // The picture shown a second after (or before) picture `from`.
  int SecondFrom(int from, int direction) const {
    const double due = times[from] + direction;
    int best = from;
    for (int n = 0; n < Count(); ++n) {
      if (std::abs(times[n] - due) < std::abs(times[best] - due)) best = n;
    }
    return best;
  }
  // h:mm:ss.mmm since the first picture.
  QString TimeText(int n) const {
    return QString::fromStdString(splicery::corpus::TimeSinceFirstText(times, static_cast<std::size_t>(n)));
  }
};

Probed Probe(const QString& path) {
  const std::filesystem::path file = QFile::encodeName(path).toStdString();
  return {splicery::corpus::MaterialPictureTypes(file), splicery::corpus::ProbeVideoFrameTimes(file)};
}

// Page 2 of the faithful cut over a stream of `frames` frames at 25 a second.
RangePage* OpenFaithful(Wizard& wizard, int frames) {
  wizard.form.rangePage->exactCutCheck->setChecked(false);
  wizard.Analyse(wizard.Store("source.mpg", PlainStreamOfFrames(frames)), wizard.PathOf("target.mpg"));
  return wizard.form.rangePage;
}

// Page 2 by the index of a corpus source, once the index is read.
bool OpenIndexed(Wizard& wizard, const QString& source) {
  wizard.form.rangePage->exactCutCheck->setChecked(true);
  wizard.form.rangePage->frameExactCheck->setChecked(false);
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  return QTest::qWaitFor(
      [&] { return wizard.form.rangePage->indexStatus->text().endsWith(QStringLiteral("pictures indexed")); },
      kIndexWait);
}

// Presses keys on the current picture: "Right", "S+Right" (with Shift), "PageDown", "I"...
void Press(RangePage* page, const QString& keys) {
  static const QHash<QString, Qt::Key> names = {
      {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right}, {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
      {"Home", Qt::Key_Home},   {"End", Qt::Key_End},     {"I", Qt::Key_I},           {"O", Qt::Key_O},
      {"Space", Qt::Key_Space}, {"F1", Qt::Key_F1}};
  page->currentPicture->setFocus();
  for (QString key : keys.split(' ', Qt::SkipEmptyParts)) {
    const bool shift = key.startsWith("S+");
    if (shift) key = key.mid(2);
    QTest::keyClick(page->currentPicture, names.value(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
  }
}

void Undo(RangePage* page) { QTest::keyClick(page->currentPicture, Qt::Key_Z, Qt::ControlModifier); }
void Redo(RangePage* page) {
  QTest::keyClick(page->currentPicture, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

struct Range {
  QString start;
  QString end;
  bool operator==(const Range&) const = default;
};

Range RangeOf(const RangePage* page) { return {page->startFrameEdit->text(), page->endFrameEdit->text()}; }

char* toString(const Range& range) { return QTest::toString(range.start + "-" + range.end); }

}  // namespace

class PictureEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { QSettings().clear(); }

  void KeysMoveTheCurrentPicture_data();
  void KeysMoveTheCurrentPicture();
  void StripTakesTheKeyboard();
  void TimesAgreeWithFfprobe_data();
  void TimesAgreeWithFfprobe();
  void MarksAtTheCurrentPicture();
  void UndoAndRedoEveryChange();
  void MarksWhilePlayingLeaveItPlaying();
  void KeysAreListed();
  void NextFollowsEveryChange();
  void ThumbStandsOnTheModesMark_data();
  void ThumbStandsOnTheModesMark();
  void TypedTimeNamesItsFrame();
  void CurrentPictureFollowsTheCount_data();
  void CurrentPictureFollowsTheCount();
  void RenderPageTwoAsAnEditor();
};

void PictureEditorTest::initTestCase() {
  NameApplication(*qApp);
  if (!QFile::exists(CorpusFile("ntsc-vcd.mpg"))) QSKIP("no corpus: run ctest -R corpus.make first");
}

void PictureEditorTest::KeysMoveTheCurrentPicture_data() {
  QTest::addColumn<QString>("source");
  QTest::newRow("plain Video CD") << "ntsc-vcd.mpg";
  QTest::newRow("B pictures in open groups") << "bframes.mpg";
}

// The caption of the current picture names its number, type and time as
// ffprobe reads them, and the cursor stands on it. Each line of keys
// starts from the first picture.
void PictureEditorTest::KeysMoveTheCurrentPicture() {
  QFETCH(QString, source);
  const Probed probed = Probe(CorpusFile(source));
  QVERIFY(probed.Count() > 60);
  QCOMPARE(static_cast<int>(probed.times.size()), probed.Count());
  const int last = probed.Count() - 1;
  const int next_intra = probed.IntraAfter(0);
  const std::vector<std::pair<QString, int>> moves = {
      {"Right", 1},
      {"Right Right Right Left", 2},
      {"Left", 0},
      {"S+Right", next_intra},
      {"S+Right S+Right S+Left", next_intra},
      {"S+Right Left S+Left", probed.IntraBefore(next_intra - 1)},
      {"PageDown", probed.SecondFrom(0, 1)},
      {"End", last},
      {"End Right", last},
      {"End PageUp", probed.SecondFrom(last, -1)},
      {"End S+Right", last},
  };
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile(source)));
  RangePage* page = wizard.form.rangePage;
  for (const auto& [keys, expected] : moves) {
    Press(page, "Home " + keys);
    QVERIFY2(page->CurrentFrame() == expected,
             qPrintable(keys + QStringLiteral(": %1, not %2").arg(page->CurrentFrame()).arg(expected)));
    QCOMPARE(page->rangeTrack->Cursor(), std::optional<int>(expected));
    const QString caption = QStringLiteral("Picture %1: %2, %3")
                                .arg(expected)
                                .arg(QChar(probed.types[expected]))
                                .arg(probed.TimeText(expected));
    QVERIFY2(page->currentPictureCaption->text().startsWith(caption), qPrintable(page->currentPictureCaption->text()));
  }
  // The marks stay where they were.
  QCOMPARE(RangeOf(page), (Range{"0", QString::number(last)}));
}

// Reached with Tab, the filmstrip shows its focus, and Left and Right go to
// the I picture before or after the current one, the focus staying there.
void PictureEditorTest::StripTakesTheKeyboard() {
  const Probed probed = Probe(CorpusFile("ntsc-vcd.mpg"));
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  RangePage* page = wizard.form.rangePage;
  FilmStrip* strip = page->filmStrip;
  const int first_intra = probed.IntraAfter(0);
  const int second_intra = probed.IntraAfter(first_intra);
  QVERIFY(second_intra > first_intra);
  Press(page, QStringLiteral("Home Right"));

  const QImage without_focus = strip->grab().toImage();
  page->endFrameEdit->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->endFrameEdit, Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), strip);
  QVERIFY(strip->grab().toImage() != without_focus);

  const std::vector<std::pair<Qt::Key, int>> steps = {
      {Qt::Key_Right, first_intra}, {Qt::Key_Right, second_intra}, {Qt::Key_Left, first_intra}};
  for (const auto& [key, expected] : steps) {
    QTest::keyClick(strip, key);
    QCOMPARE(page->CurrentFrame(), expected);
    QCOMPARE(page->rangeTrack->Cursor(), std::optional<int>(expected));
  }
  QCOMPARE(QApplication::focusWidget(), strip);
}

void PictureEditorTest::TimesAgreeWithFfprobe_data() {
  QTest::addColumn<QString>("source");
  for (const char* name :
       {"ntsc-vcd.mpg", "pal-vcd.mpg", "MPEGAV/AVSEQ01.DAT", "bframes.mpg", "film.mpg", "generic.mpg"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

// By the index every time shown is the picture's own; a time typed as
// ffprobe writes it names that picture.
void PictureEditorTest::TimesAgreeWithFfprobe() {
  QFETCH(QString, source);
  const Probed probed = Probe(CorpusFile(source));
  QVERIFY(probed.Count() > 2);
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile(source)));
  RangePage* page = wizard.form.rangePage;
  const int last = probed.Count() - 1;
  QCOMPARE(page->lastFrameLabel->text(), QString::number(last));
  QCOMPARE(page->lastFrameTime->text(), probed.TimeText(last));
  QCOMPARE(page->endFrameTime->text(), probed.TimeText(last));
  for (const int n : {1, last / 3, last / 2, last - 1}) {
    TypeAndLeave(page->startFrameEdit, probed.TimeText(n));
    QCOMPARE(page->startFrameEdit->text(), QString::number(n));
    QCOMPARE(page->startFrameTime->text(), probed.TimeText(n));
  }
}

// I and O set the marks at the current picture and choose their mode; a
// mark set past the other one takes it along.
void PictureEditorTest::MarksAtTheCurrentPicture() {
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  RangePage* page = wizard.form.rangePage;
  const QString last = page->lastFrameLabel->text();
  Press(page, "Right Right Right Right Right I");
  QCOMPARE(RangeOf(page), (Range{"5", last}));
  QCOMPARE(page->markToggleButton->text(), "START");
  QCOMPARE(page->rangeTrack->SelStart(), 5);
  Press(page, "PageDown O");
  const QString end = QString::number(page->CurrentFrame());
  QCOMPARE(RangeOf(page), (Range{"5", end}));
  QCOMPARE(page->markToggleButton->text(), "END");
  QCOMPARE(page->rangeTrack->Position(), end.toInt());
  QVERIFY(page->writeButton->isEnabled());
  // START past END: both on the current picture, one picture to write.
  Press(page, "PageDown I");
  const QString both = QString::number(page->CurrentFrame());
  QCOMPARE(RangeOf(page), (Range{both, both}));
  QVERIFY(page->writeButton->isEnabled());
}

// Every change of the marks and of the segment list is one step back and on.
void PictureEditorTest::UndoAndRedoEveryChange() {
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  RangePage* page = wizard.form.rangePage;
  const QString last = page->lastFrameLabel->text();
  const Range whole{"0", last};
  Press(page, "S+Right I");
  const Range from_intra = RangeOf(page);
  QVERIFY(from_intra != whole);
  TypeAndLeave(page->endFrameEdit, "100");
  const Range typed{from_intra.start, "100"};
  QCOMPARE(RangeOf(page), typed);
  QTest::mouseClick(page->addRangeButton, Qt::LeftButton);
  QCOMPARE(page->segments().Count(), 1);
  // I chose START mode: the bar's Home key moves START.
  page->rangeTrack->setFocus();
  QTest::keyClick(page->rangeTrack, Qt::Key_Home);
  QCOMPARE(RangeOf(page), (Range{"0", "100"}));

  Undo(page);
  QCOMPARE(RangeOf(page), typed);
  QCOMPARE(page->segments().Count(), 1);
  Undo(page);
  QCOMPARE(page->segments().Count(), 0);
  QCOMPARE(RangeOf(page), typed);
  Undo(page);
  QCOMPARE(RangeOf(page), from_intra);
  QCOMPARE(page->rangeTrack->SelEnd(), last.toInt());
  Undo(page);
  QCOMPARE(RangeOf(page), whole);
  QCOMPARE(page->rangeTrack->SelStart(), 0);
  QVERIFY(!page->History().canUndo());

  Redo(page);
  Redo(page);
  QCOMPARE(RangeOf(page), typed);
  QCOMPARE(page->rangeTrack->SelEnd(), 100);
  Redo(page);
  QCOMPARE(page->segments().Count(), 1);
  Redo(page);
  QCOMPARE(RangeOf(page), (Range{"0", "100"}));
  QVERIFY(!page->History().canRedo());
}

// I and O during playback set the mark at the picture shown and play on.
void PictureEditorTest::MarksWhilePlayingLeaveItPlaying() {
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  RangePage* page = wizard.form.rangePage;
  Press(page, "Space");
  QTRY_VERIFY_WITH_TIMEOUT(page->IsPlaying() && page->CurrentFrame() > 3, kIndexWait);
  Press(page, "I");
  const QString start = page->startFrameEdit->text();
  QVERIFY(start.toInt() > 3);
  QVERIFY(page->IsPlaying());
  QTRY_VERIFY_WITH_TIMEOUT(page->CurrentFrame() > start.toInt() + 3, kIndexWait);
  Press(page, "O");
  QVERIFY(page->IsPlaying());
  QVERIFY(page->endFrameEdit->text().toInt() > start.toInt());
  QCOMPARE(page->startFrameEdit->text(), start);
  Press(page, "Space");
  QTRY_VERIFY(!page->IsPlaying());
}

// F1 lists every key; the current picture's tooltip names them too.
void PictureEditorTest::KeysAreListed() {
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  RangePage* page = wizard.form.rangePage;
  Press(page, "F1");
  auto* help = wizard.form.findChild<QDialog*>(QStringLiteral("keysHelp"));
  QVERIFY(help);
  QVERIFY(help->isVisible());
  const QString listed = help->findChild<QLabel*>()->text();
  for (const char* key : {"Shift+Left", "Page Up", "Home", "on the filmstrip", "Alt+S", "Space", "Ctrl+Z", "F1"}) {
    QVERIFY2(listed.contains(QLatin1String(key)), key);
    QVERIFY2(page->currentPicture->toolTip().contains(QLatin1String(key)), key);
  }
  help->close();
}

// NEXT is re-checked after every change: typed ranges, a new visit, the
// pictures the range shows.
void PictureEditorTest::NextFollowsEveryChange() {
  Wizard wizard;
  RangePage* page = OpenFaithful(wizard, 1000);
  TypeAndLeave(page->endFrameEdit, "30");
  TypeAndLeave(page->startFrameEdit, "30");
  QVERIFY(!page->writeButton->isEnabled());
  TypeAndLeave(page->endFrameEdit, "90");
  QVERIFY(page->writeButton->isEnabled());
  TypeAndLeave(page->startFrameEdit, "90");
  QVERIFY(!page->writeButton->isEnabled());
  QTest::mouseClick(page->previousButton, Qt::LeftButton);
  QTest::mouseClick(wizard.form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), page);
  QVERIFY(page->writeButton->isEnabled());
  // The band follows the typing before the edit is left.
  QTest::mouseClick(page->startFrameEdit, Qt::LeftButton);
  QTest::keyClick(page->startFrameEdit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(page->startFrameEdit, "10");
  QCOMPARE(page->rangeTrack->SelStart(), 10);
  // A range whose pictures contradict it holds nothing to write.
  page->ShowPictures({36, {}}, {24, {}});
  QVERIFY(!page->writeButton->isEnabled());
  TypeAndLeave(page->startFrameEdit, "20");
  QVERIFY(page->writeButton->isEnabled());
}

void PictureEditorTest::ThumbStandsOnTheModesMark_data() {
  QTest::addColumn<bool>("end_mode");
  QTest::addColumn<Range>("after_key");
  QTest::newRow("START") << false << Range{"31", "90"};
  QTest::newRow("END") << true << Range{"30", "89"};
}

// Typed marks leave the thumb on the mark the mode moves; the first key on
// the bar moves that mark from where it is.
void PictureEditorTest::ThumbStandsOnTheModesMark() {
  QFETCH(bool, end_mode);
  QFETCH(Range, after_key);
  Wizard wizard;
  RangePage* page = OpenFaithful(wizard, 1000);
  if (end_mode) QTest::mouseClick(page->markToggleButton, Qt::LeftButton);
  TypeAndLeave(page->startFrameEdit, "30");
  TypeAndLeave(page->endFrameEdit, "90");
  QCOMPARE(page->rangeTrack->Position(), end_mode ? 90 : 30);
  page->rangeTrack->setFocus();
  QTest::keyClick(page->rangeTrack, end_mode ? Qt::Key_Left : Qt::Key_Right);
  QCOMPARE(RangeOf(page), after_key);
  QVERIFY(page->writeButton->isEnabled());
  // The toggle puts the thumb on the other mark.
  QTest::mouseClick(page->markToggleButton, Qt::LeftButton);
  QCOMPARE(page->rangeTrack->Position(), (end_mode ? after_key.start : after_key.end).toInt());
}

// A time is read as the frame shown then, at the stream's rate (25 here).
void PictureEditorTest::TypedTimeNamesItsFrame() {
  Wizard wizard;
  RangePage* page = OpenFaithful(wizard, 1000);
  TypeAndLeave(page->startFrameEdit, "0:00:02.000");
  QCOMPARE(page->startFrameEdit->text(), "50");
  QCOMPARE(page->startFrameTime->text(), "0:00:02.000");
  QCOMPARE(page->rangeTrack->SelStart(), 50);
  // Picture 251 is shown from 10.040 on.
  TypeAndLeave(page->endFrameEdit, "0:00:10.039");
  QCOMPARE(page->endFrameEdit->text(), "250");
  QCOMPARE(page->endFrameTime->text(), "0:00:10.000");
}

void PictureEditorTest::CurrentPictureFollowsTheCount_data() {
  QTest::addColumn<QString>("keys");  // where the current picture stands before the count changes
  QTest::addColumn<bool>("on_the_end");
  QTest::newRow("on the last picture") << "End" << true;
  QTest::newRow("on the first picture") << "Home" << false;
  QTest::newRow("a second in") << "Home PageDown" << false;
}

// The estimate and the index number the pictures at the one rate: from one
// count to the other the current picture keeps its number, its time, but on
// the last picture it stays on the last, as END does.
void PictureEditorTest::CurrentPictureFollowsTheCount() {
  QFETCH(QString, keys);
  QFETCH(bool, on_the_end);
  Wizard wizard;
  RangePage* page = wizard.form.rangePage;
  page->exactCutCheck->setChecked(false);
  wizard.Analyse(wizard.Store("source.mpg", PlainStream(StreamShape{.packs = 120})), wizard.PathOf("target.mpg"));
  const QString estimated = page->lastFrameLabel->text();
  QTRY_VERIFY_WITH_TIMEOUT(page->indexStatus->text().endsWith(QStringLiteral("pictures indexed")), kIndexWait);
  for (const bool exact : {true, false}) {
    Press(page, keys);
    const std::int64_t before = page->CurrentFrame();
    QTest::mouseClick(page->exactCutCheck, Qt::LeftButton);
    QCOMPARE(page->exactCutCheck->isChecked(), exact);
    const std::int64_t last = page->lastFrameLabel->text().toLongLong();
    if (exact) QVERIFY2(page->lastFrameLabel->text() != estimated, "the index counts what the estimate counts");
    const std::int64_t expected = on_the_end ? last : std::min(before, last);
    QCOMPARE(page->CurrentFrame(), expected);
    QCOMPARE(page->rangeTrack->Cursor(), std::optional<int>(static_cast<int>(expected)));
  }
}

void PictureEditorTest::RenderPageTwoAsAnEditor() {
  Wizard wizard;
  QVERIFY(OpenIndexed(wizard, CorpusFile("ntsc-vcd.mpg")));
  MainWindow& form = wizard.form;
  form.resize(1240, 840);
  Press(form.rangePage, "S+Right S+Right Right");
  QTRY_VERIFY_WITH_TIMEOUT(!form.rangePage->currentPicture->pixmap().isNull(), kIndexWait);
  QTRY_VERIFY_WITH_TIMEOUT(!form.rangePage->lastPicture->pixmap().isNull(), kIndexWait);
  // The pictures grow with the window.
  QVERIFY(form.rangePage->currentPicture->width() > 352);
  QVERIFY(form.rangePage->firstPicture->width() > 176);
  QVERIFY(form.grab().save(QStringLiteral(SPLICERY_RENDER_DIR "/page2_editor.png")));
}

SPLICERY_TEST_SUITE(PictureEditorTest, kWidgets)
#include "picture_editor_test.moc"
