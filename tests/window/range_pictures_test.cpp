// Page 2's pictures at both ends of the range, on real Video CD streams:
// they come once the index is there and follow the marks.
#include <QLineEdit>
#include <QtTest>

#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "cut_pictures.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_geometry.h"
#include "stream_engine.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

constexpr int kPictureWait = 30000;

// What the window should show for the whole range and for the half-way
// range, from the engine's own answers on its own index. Asked before the
// window holds the source, which it holds exclusively.
struct Expected {
  splicery::SourceFacts facts;
  splicery::PictureIndex index;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::optional<std::uint32_t> whole_first;
  std::optional<std::uint32_t> first;
  std::optional<std::uint32_t> last;
};

Expected ExpectedFor(const QString& path) {
  Expected expected;
  splicery::QuietHost host;
  std::unique_ptr<splicery::ByteSource> source = splicery::FileSource::Open(QFile::encodeName(path).toStdString());
  if (!source) return expected;
  splicery::AnalyzeSource(source, expected.facts, host);
  expected.index = splicery::BuildPictureIndex(*source, splicery::GeometryOf(expected.facts));
  expected.start = expected.facts.TotalFrames / 2;
  expected.end = expected.facts.TotalFrames * 3 / 4;
  expected.whole_first = splicery::FirstPictureOfCut(*source, expected.facts, expected.index, 0);
  expected.first = splicery::FirstPictureOfCut(*source, expected.facts, expected.index, expected.start);
  expected.last = splicery::LastPictureOfCut(expected.facts, expected.index, expected.end);
  return expected;
}

QString Caption(const QString& title, std::optional<std::uint32_t> number) {
  return number ? QStringLiteral("%1: %2  ").arg(title).arg(*number) : title + QStringLiteral(": none");
}

void Retype(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

bool HasPicture(const QLabel* label) { return !label->pixmap().isNull(); }

}  // namespace

class RangePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // The pictures expected are those at the faithful cut's ends.
  void init() { ChooseFaithfulCutForNewWindows(); }

  void PicturesFollowTheMarks_data();
  void PicturesFollowTheMarks();
  void ComingBackFromTheWriterShowsThePicturesAgain();
  void RenderPageTwoWithPictures();
};

void RangePicturesTest::initTestCase() {
  NameApplication(*qApp);
  if (!QFile::exists(CorpusFile("ntsc-vcd.mpg"))) QSKIP("no corpus: run ctest -R corpus.make first");
}

void RangePicturesTest::PicturesFollowTheMarks_data() {
  QTest::addColumn<QString>("source");
  QTest::newRow("plain MPEG") << CorpusFile("ntsc-vcd.mpg");
  QTest::newRow("DAT") << CorpusFile("MPEGAV/AVSEQ01.DAT");
  QTest::newRow("B pictures") << CorpusFile("bframes.mpg");
}

void RangePicturesTest::PicturesFollowTheMarks() {
  QFETCH(QString, source);
  const Expected expected = ExpectedFor(source);
  QVERIFY(!expected.index.pictures.empty());
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  QCOMPARE(wizard.Page(), form.rangePage);

  // The whole range: from the first I picture to the very last picture.
  QCOMPARE(expected.whole_first, std::optional<std::uint32_t>(0));
  const auto last_number = static_cast<std::uint32_t>(expected.index.pictures.size() - 1);
  QTRY_VERIFY_WITH_TIMEOUT(form.rangePage->lastPictureCaption->text().startsWith(Caption("Last picture", last_number)),
                           kPictureWait);
  QVERIFY(form.rangePage->firstPictureCaption->text().startsWith(Caption("First picture", 0)));
  QVERIFY(HasPicture(form.rangePage->firstPicture));
  QVERIFY(HasPicture(form.rangePage->lastPicture));
  const QImage whole_first_image = form.rangePage->firstPicture->pixmap().toImage();
  const QImage whole_last_image = form.rangePage->lastPicture->pixmap().toImage();

  // Typed digit by digit, each a request; only the last one may show.
  Retype(form.rangePage->endFrameEdit, QString::number(expected.end));
  Retype(form.rangePage->startFrameEdit, QString::number(expected.start));
  const auto first = expected.first;
  const auto last = expected.last;
  QVERIFY(first && *first > 0);
  QCOMPARE(expected.index.pictures[*first].Type(), splicery::PictureCodingType::Intra);
  QVERIFY(last && *last<last_number&& * last> * first);
  QTRY_VERIFY_WITH_TIMEOUT(form.rangePage->firstPictureCaption->text().startsWith(Caption("First picture", first)) &&
                               form.rangePage->lastPictureCaption->text().startsWith(Caption("Last picture", last)),
                           kPictureWait);
  QVERIFY(HasPicture(form.rangePage->firstPicture));
  QVERIFY(HasPicture(form.rangePage->lastPicture));
  QVERIFY(form.rangePage->firstPicture->pixmap().toImage() != whole_first_image);
  QVERIFY(form.rangePage->lastPicture->pixmap().toImage() != whole_last_image);
  // The caption's time is the picture's own.
  const auto rate = splicery::PictureRateOfCode(expected.facts.FrameRateCode);
  QVERIFY(rate);
  QVERIFY(form.rangePage->firstPictureCaption->text().endsWith(
      QString::fromStdString(splicery::MillisecondTimeText(*first, *rate))));
}

// A target that cannot be written brings page 2 back with its index.
void RangePicturesTest::ComingBackFromTheWriterShowsThePicturesAgain() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.Analyse(CorpusFile("ntsc-vcd.mpg"), wizard.PathOf("target.mpg"));
  QTRY_VERIFY_WITH_TIMEOUT(HasPicture(form.rangePage->lastPicture), kPictureWait);
  const QString full_range_end = form.rangePage->endFrameEdit->text();
  // Not typed: the focus stays in the start edit, whose exit handler runs with NEXT.
  form.rangePage->endFrameEdit->setText(QStringLiteral("12x"));
  SeenBox seen;
  CloseNextErrorBox(seen);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QVERIFY(seen.shown);
  QCOMPARE(wizard.Page(), form.rangePage);
  form.rangePage->endFrameEdit->setText(full_range_end);
  form.rangePage->startFrameEdit->setText(QStringLiteral("40"));
  QTRY_VERIFY_WITH_TIMEOUT(!form.rangePage->firstPictureCaption->text().startsWith(Caption("First picture", 0)) &&
                               HasPicture(form.rangePage->firstPicture),
                           kPictureWait);
}

void RangePicturesTest::RenderPageTwoWithPictures() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  wizard.Analyse(CorpusFile("MPEGAV/AVSEQ01.DAT"), wizard.PathOf("target.mpg"));
  form.rangePage->startFrameEdit->setText(QStringLiteral("40"));
  form.rangePage->endFrameEdit->setText(QStringLiteral("120"));
  QTRY_VERIFY_WITH_TIMEOUT(
      HasPicture(form.rangePage->firstPicture) && !form.rangePage->firstPictureCaption->text().contains(": 0 "),
      kPictureWait);
  QVERIFY(form.grab().save(QStringLiteral(SPLICERY_RENDER_DIR "/pictures_page2.png")));
}

SPLICERY_TEST_SUITE(RangePicturesTest, kWidgets)
#include "range_pictures_test.moc"
