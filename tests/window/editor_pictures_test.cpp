// The editor's pictures on real Video CD streams, each checked against
// ffmpeg's own decoding: the current picture after steps and jumps, its
// playback, the filmstrip's thumbnails and the strip that shows them.
#include <QProcess>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "editor/current_picture.h"
#include "editor/film_strip.h"
#include "editor/track_bar.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "jobs/filmstrip_thumbnails.h"
#include "mpeg/frame_time_text.h"
#include "stream_engine.h"
#include "test_suites.h"
#include "wizard_test_support.h"

namespace {

constexpr int kWait = 30000;
constexpr int kThumbnailHeight = 48;
// Room for YUV to RGB conversions that round otherwise; the pictures next to
// one another in the corpus's streams differ by 3 and more.
constexpr double kColourTolerance = 1.0;

struct OpenSource {
  QString copy;  // the file opened
  std::unique_ptr<splicery::ByteSource> bytes;
  splicery::SourceFacts facts;
  std::shared_ptr<const splicery::PictureIndex> index;

  std::uint32_t Last() const { return static_cast<std::uint32_t>(index->pictures.size() - 1); }
};

// Opened from a copy of its own: the engine holds its source exclusively,
// and other suites may hold the corpus's files.
OpenSource Open(const QString& path) {
  static const QTemporaryDir copies;
  const QString copy = copies.filePath(QString::number(qHash(path)) + QFileInfo(path).fileName());
  QFile::remove(copy);
  QFile::copy(path, copy);
  OpenSource source;
  source.copy = copy;
  splicery::QuietHost host;
  source.bytes = splicery::FileSource::Open(QFile::encodeName(copy).toStdString());
  if (!source.bytes) return source;
  splicery::AnalyzeSource(source.bytes, source.facts, host);
  source.index = std::make_shared<const splicery::PictureIndex>(
      splicery::BuildPictureIndex(*source.bytes, splicery::GeometryOf(source.facts)));
  return source;
}

// A source opened, and the current picture started on it.
struct StartedPicture {
  explicit StartedPicture(const QString& path) : open(Open(path)) {
    if (open.index) current.Start(*open.bytes, open.facts, open.index);
  }
  OpenSource open;
  CurrentPicture current;
};

// ffmpeg's decoding of the picture shown `number`th, as rows of RGB, through `filter` if any.
QByteArray FfmpegPicture(const QString& file, std::uint32_t number, const QString& filter = {}) {
  QString filters = QStringLiteral("select=eq(n\\,%1)").arg(number);
  if (!filter.isEmpty()) filters += QLatin1Char(',') + filter;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-nostdin", "-v", "error", "-i", file, "-map", "0:v:0", "-vf", filters, "-vsync", "passthrough",
                "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
  ffmpeg.waitForFinished(kWait);
  return ffmpeg.readAllStandardOutput();
}

// An image's samples as rows of RGB with nothing between them, as ffmpeg writes them.
QByteArray RgbRows(const QImage& image) {
  const QImage converted = image.convertToFormat(QImage::Format_RGB888);
  QByteArray rows;
  for (int y = 0; y < converted.height(); ++y) {
    rows.append(reinterpret_cast<const char*>(converted.constScanLine(y)), qsizetype(converted.width()) * 3);
  }
  return rows;
}

// The mean difference of the samples; far beyond any tolerance when the sizes differ.
double MeanDifference(const QImage& image, const QByteArray& rgb) {
  const QImage converted = image.convertToFormat(QImage::Format_RGB888);
  const qsizetype row = static_cast<qsizetype>(converted.width()) * 3;
  if (converted.isNull() || rgb.size() != row * converted.height()) return 1000;
  double sum = 0;
  for (int y = 0; y < converted.height(); ++y) {
    const uchar* line = converted.constScanLine(y);
    for (qsizetype x = 0; x < row; ++x) sum += std::abs(int(line[x]) - int(uchar(rgb[y * row + x])));
  }
  return sum / static_cast<double>(rgb.size());
}

// How far an image is from ffmpeg's decoding of that picture of `file`, through `filter` if any.
double DifferenceFromFfmpeg(const QImage& image, const QString& file, std::uint32_t number,
                            const QString& filter = {}) {
  return MeanDifference(image, FfmpegPicture(file, number, filter));
}

// The first B picture shown before its open group's I picture, past the first group.
std::uint32_t LeadingB(const splicery::PictureIndex& index) {
  for (std::size_t g = 1; g < index.gops.size(); ++g) {
    const splicery::GopEntry& gop = index.gops[g];
    if (!gop.closed && index.pictures[gop.first_picture].Type() == splicery::PictureCodingType::Bidirectional) {
      return gop.first_picture;
    }
  }
  return 0;
}

// Shows the pictures in turn, each once the one before is there; the last one's image.
QImage ShowInTurn(CurrentPicture& current, const QList<std::uint32_t>& numbers) {
  QImage last;
  for (const std::uint32_t number : numbers) {
    QSignalSpy shown(&current, &CurrentPicture::Shown);
    current.Show(number);
    if (!shown.wait(kWait)) return {};
    const QList<QVariant> arguments = shown.takeLast();
    if (arguments[0].value<std::uint32_t>() != number) return {};
    last = arguments[1].value<QImage>();
  }
  return last;
}

}  // namespace

class EditorPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void ShowsTheAskedPicture_data();
  void ShowsTheAskedPicture();
  void TheLatestRequestWins();
  void ShowsNoImageWhereTheVideoIsMissing();
  void PlaysEachPictureInTurnToTheEnd();
  void PauseEndsThePlayback();
  void StopsCleanlyWhileBusy();

  void ThumbnailsAreTheIntraPicturesScaled_data();
  void ThumbnailsAreTheIntraPicturesScaled();
  void ThumbnailsComeNearestTheFocusFirst();
  void ThumbnailsStopCleanlyWhileBusy();

  void StripLinesUpWithTheTrackBar();
};

void EditorPicturesTest::initTestCase() {
  if (!QFile::exists(CorpusFile("ntsc-vcd.mpg"))) QSKIP("no corpus: run ctest -R corpus.make first");
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) QSKIP("no ffmpeg");
}

// The path's steps are picture numbers from an anchor picture; the picture
// compared is the path's last. The DAT files' video is that of the plain streams.
void EditorPicturesTest::ShowsTheAskedPicture_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("reference");
  QTest::addColumn<QString>("anchor");
  QTest::addColumn<QList<int>>("path");
  const QString ntsc = CorpusFile("ntsc-vcd.mpg");
  const QString bframes = CorpusFile("bframes.mpg");
  QTest::newRow("first picture") << ntsc << ntsc << "first" << QList<int>{0};
  QTest::newRow("last picture") << ntsc << ntsc << "last" << QList<int>{0};
  QTest::newRow("forward within a group") << ntsc << ntsc << "first" << QList<int>{3, 4, 5};
  QTest::newRow("back within a group") << ntsc << ntsc << "first" << QList<int>{6, 5, 4};
  QTest::newRow("forward across groups") << ntsc << ntsc << "second group" << QList<int>{-2, -1, 0, 1};
  QTest::newRow("back across groups") << ntsc << ntsc << "second group" << QList<int>{1, 0, -1, -2};
  QTest::newRow("a jump back after the end") << ntsc << ntsc << "last" << QList<int>{0, -50};
  QTest::newRow("leading B of an open group") << bframes << bframes << "leading B" << QList<int>{0};
  QTest::newRow("leading B stepped to from the group before")
      << bframes << bframes << "leading B" << QList<int>{-3, -2, -1, 0};
  QTest::newRow("leading B stepped back to") << bframes << bframes << "leading B" << QList<int>{3, 2, 1, 0};
  QTest::newRow("B pictures, last picture") << bframes << bframes << "last" << QList<int>{-2, -1, 0};
  QTest::newRow("generic muxer, leading B")
      << CorpusFile("generic.mpg") << CorpusFile("generic.mpg") << "leading B" << QList<int>{0};
  QTest::newRow("DAT, across groups") << CorpusFile("MPEGAV/AVSEQ01.DAT") << ntsc << "second group"
                                      << QList<int>{-1, 0};
  QTest::newRow("PAL DAT, last picture") << CorpusFile("MPEGAV/AVSEQ02.DAT") << CorpusFile("pal-vcd.mpg") << "last"
                                         << QList<int>{-1, 0};
}

void EditorPicturesTest::ShowsTheAskedPicture() {
  QFETCH(QString, source);
  QFETCH(QString, reference);
  QFETCH(QString, anchor);
  QFETCH(QList<int>, path);
  const OpenSource open = Open(source);
  QVERIFY(open.index && open.index->gops.size() > 2);
  std::int64_t base = 0;
  if (anchor == "last") base = open.Last();
  if (anchor == "second group") base = open.index->gops[1].first_picture;
  if (anchor == "leading B") base = LeadingB(*open.index);
  QVERIFY(anchor != "leading B" || base > 0);
  QList<std::uint32_t> numbers;
  for (const int step : path) numbers.append(static_cast<std::uint32_t>(base + step));

  CurrentPicture current;
  current.Start(*open.bytes, open.facts, open.index);
  const QImage image = ShowInTurn(current, numbers);
  QVERIFY(!image.isNull());
  const double difference = DifferenceFromFfmpeg(image, reference, numbers.back());
  QVERIFY2(difference <= kColourTolerance, qPrintable(QString::number(difference)));
}

// Requests sent faster than pictures come: the last one is what stays shown.
void EditorPicturesTest::TheLatestRequestWins() {
  StartedPicture started(CorpusFile("bframes.mpg"));
  CurrentPicture& current = started.current;
  QSignalSpy shown(&current, &CurrentPicture::Shown);
  for (const std::uint32_t number : {90u, 10u, 60u, 33u}) current.Show(number);
  QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last()[0].value<std::uint32_t>() == 33, kWait);
  QTest::qWait(200);
  QCOMPARE(shown.last()[0].value<std::uint32_t>(), 33u);
  // Never one asked for before another that was already shown.
  QVERIFY(shown.size() <= 2);
}

// A group's packs gone since the index was made, as a disc read that failed:
// its pictures come without an image, not as the pictures after them.
void EditorPicturesTest::ShowsNoImageWhereTheVideoIsMissing() {
  const OpenSource open = Open(CorpusFile("ntsc-vcd.mpg"));
  QVERIFY(open.index->gops.size() > 6);
  const splicery::GopEntry& gone = open.index->gops[3];
  QFile copy(open.copy);
  QVERIFY(copy.open(QIODevice::ReadWrite));
  copy.seek(gone.pack_offset);
  copy.write(QByteArray(open.index->gops[4].pack_offset - gone.pack_offset, '\0'));
  copy.close();

  CurrentPicture current;
  current.Start(*open.bytes, open.facts, open.index);
  QSignalSpy shown(&current, &CurrentPicture::Shown);
  current.Show(gone.first_picture + 2);
  QVERIFY(shown.wait(kWait));
  QCOMPARE(shown.last()[0].value<std::uint32_t>(), gone.first_picture + 2);
  QVERIFY(shown.last()[1].value<QImage>().isNull());
  // The groups around it still show their own pictures.
  for (const std::uint32_t number : {open.index->gops[1].first_picture + 1, open.index->gops[5].first_picture + 2}) {
    const QImage image = ShowInTurn(current, {number});
    QVERIFY(DifferenceFromFfmpeg(image, CorpusFile("ntsc-vcd.mpg"), number) <= kColourTolerance);
  }
}

void EditorPicturesTest::PlaysEachPictureInTurnToTheEnd() {
  StartedPicture started(CorpusFile("bframes.mpg"));
  const OpenSource& open = started.open;
  CurrentPicture& current = started.current;
  QSignalSpy shown(&current, &CurrentPicture::Shown);
  QSignalSpy playing(&current, &CurrentPicture::PlayingChanged);
  const std::uint32_t from = open.Last() - 40;
  QElapsedTimer clock;
  clock.start();
  current.Play(from);
  QVERIFY(current.IsPlaying());
  QTRY_VERIFY_WITH_TIMEOUT(!current.IsPlaying(), kWait);
  QCOMPARE(playing.size(), 2);
  QCOMPARE(playing[0][0].toBool(), true);
  QCOMPARE(playing[1][0].toBool(), false);
  QCOMPARE(shown.size(), 41);
  for (int k = 0; k < shown.size(); ++k) {
    QCOMPARE(shown[k][0].value<std::uint32_t>(), from + k);
    QVERIFY(!shown[k][1].value<QImage>().isNull());
  }
  // At 29.97 pictures a second, 41 pictures take 40 periods at the least.
  QVERIFY(clock.elapsed() >= 40 * 1001 / 30 - 2);
  const double difference =
      DifferenceFromFfmpeg(shown.last()[1].value<QImage>(), CorpusFile("bframes.mpg"), open.Last());
  QVERIFY2(difference <= kColourTolerance, qPrintable(QString::number(difference)));
}

void EditorPicturesTest::PauseEndsThePlayback() {
  StartedPicture started(CorpusFile("ntsc-vcd.mpg"));
  CurrentPicture& current = started.current;
  QSignalSpy shown(&current, &CurrentPicture::Shown);
  QSignalSpy playing(&current, &CurrentPicture::PlayingChanged);
  current.Play(0);
  QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, kWait);
  current.Pause();
  QVERIFY(!current.IsPlaying());
  const qsizetype count = shown.size();
  QTest::qWait(300);
  QCOMPARE(shown.size(), count);
  QCOMPARE(playing.size(), 2);
  // A step on from where it paused is the picture after.
  const std::uint32_t at = shown.last()[0].value<std::uint32_t>();
  const QImage next = ShowInTurn(current, {at + 1});
  QVERIFY(DifferenceFromFfmpeg(next, CorpusFile("ntsc-vcd.mpg"), at + 1) <= kColourTolerance);
}

void EditorPicturesTest::StopsCleanlyWhileBusy() {
  StartedPicture started(CorpusFile("bframes.mpg"));
  const OpenSource& open = started.open;
  CurrentPicture& current = started.current;
  current.Show(open.Last());
  current.Stop();
  QVERIFY(!current.IsStarted());
  current.Start(*open.bytes, open.facts, open.index);
  QSignalSpy playing(&current, &CurrentPicture::PlayingChanged);
  current.Play(0);
  QTest::qWait(50);
  current.Stop();
  QVERIFY(!current.IsPlaying());
  QCOMPARE(playing.size(), 2);
  QSignalSpy shown(&current, &CurrentPicture::Shown);
  QTest::qWait(100);
  QVERIFY(shown.isEmpty());
  // Torn down while it plays.
  auto playing_away = std::make_unique<CurrentPicture>();
  playing_away->Start(*open.bytes, open.facts, open.index);
  playing_away->Play(10);
  QTest::qWait(30);
}

void EditorPicturesTest::ThumbnailsAreTheIntraPicturesScaled_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("reference");
  QTest::newRow("NTSC") << CorpusFile("ntsc-vcd.mpg") << CorpusFile("ntsc-vcd.mpg");
  QTest::newRow("PAL DAT") << CorpusFile("MPEGAV/AVSEQ02.DAT") << CorpusFile("pal-vcd.mpg");
  QTest::newRow("B pictures") << CorpusFile("bframes.mpg") << CorpusFile("bframes.mpg");
}

void EditorPicturesTest::ThumbnailsAreTheIntraPicturesScaled() {
  QFETCH(QString, source);
  QFETCH(QString, reference);
  const OpenSource open = Open(source);
  FilmstripThumbnails thumbnails(kThumbnailHeight);
  QSignalSpy all(&thumbnails, &FilmstripThumbnails::AllReady);
  thumbnails.Start(*open.bytes, open.facts, open.index);
  QVERIFY(all.wait(kWait));
  const std::vector<std::uint32_t>& intra = thumbnails.IntraPictures();
  QVERIFY(intra.size() > 2);
  for (const std::uint32_t number : intra) QVERIFY(thumbnails.Thumbnail(number) != nullptr);
  QVERIFY(thumbnails.Thumbnail(intra[0] + 1) == nullptr);
  const splicery::SequenceHeaderEntry& sequence = open.index->sequence_headers.front();
  const int width = qRound(double(sequence.width) * kThumbnailHeight / sequence.height);
  for (const std::uint32_t number : {intra.front(), intra[intra.size() / 2], intra.back()}) {
    const QImage* thumbnail = thumbnails.Thumbnail(number);
    QCOMPARE(thumbnail->size(), QSize(width, kThumbnailHeight));
    const double difference = DifferenceFromFfmpeg(*thumbnail, reference, number,
                                                   QStringLiteral("scale=%1:%2").arg(width).arg(kThumbnailHeight));
    QVERIFY2(difference <= kColourTolerance, qPrintable(QStringLiteral("%1: %2").arg(number).arg(difference)));
  }
}

// A source long enough for several reads: the corpus stream ten times over.
void EditorPicturesTest::ThumbnailsComeNearestTheFocusFirst() {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.mpg"));
  {
    QFile one(CorpusFile("ntsc-vcd.mpg"));
    QVERIFY(one.open(QIODevice::ReadOnly));
    const QByteArray bytes = one.readAll();
    QFile many(path);
    QVERIFY(many.open(QIODevice::WriteOnly));
    for (int k = 0; k < 10; ++k) many.write(bytes);
  }
  const OpenSource open = Open(path);
  QVERIFY(open.index->gops.size() > 64);
  FilmstripThumbnails thumbnails(kThumbnailHeight);
  QSignalSpy ready(&thumbnails, &FilmstripThumbnails::ThumbnailReady);
  QSignalSpy all(&thumbnails, &FilmstripThumbnails::AllReady);
  thumbnails.SetFocus(open.Last());
  thumbnails.Start(*open.bytes, open.facts, open.index);
  QVERIFY(all.wait(kWait));
  QCOMPARE(std::size_t(ready.size()), thumbnails.IntraPictures().size());
  // The first to come lie in the last quarter; the first picture's comes late.
  QVERIFY(ready.first()[0].value<std::uint32_t>() > open.Last() * 3 / 4);
  QVERIFY(ready.last()[0].value<std::uint32_t>() < open.Last() / 2);
}

void EditorPicturesTest::ThumbnailsStopCleanlyWhileBusy() {
  const OpenSource open = Open(CorpusFile("bframes.mpg"));
  FilmstripThumbnails thumbnails(kThumbnailHeight);
  QSignalSpy all(&thumbnails, &FilmstripThumbnails::AllReady);
  thumbnails.Start(*open.bytes, open.facts, open.index);
  thumbnails.Stop();
  QVERIFY(!thumbnails.IsStarted());
  QTest::qWait(100);
  QVERIFY(all.isEmpty());
  // Started again, all come.
  thumbnails.Start(*open.bytes, open.facts, open.index);
  QVERIFY(all.wait(kWait));
  // Torn down while busy.
  auto busy = std::make_unique<FilmstripThumbnails>(kThumbnailHeight);
  busy->Start(*open.bytes, open.facts, open.index);
}

// Each picture stands over its place on the bar: the pointer there names it, a click there picks it.
void EditorPicturesTest::StripLinesUpWithTheTrackBar() {
  const OpenSource open = Open(CorpusFile("ntsc-vcd.mpg"));
  FilmstripThumbnails thumbnails(kThumbnailHeight);
  QSignalSpy all(&thumbnails, &FilmstripThumbnails::AllReady);
  thumbnails.Start(*open.bytes, open.facts, open.index);
  QWidget page;
  auto* strip = new FilmStrip(&page);
  auto* bar = new TrackBar(&page);
  auto* layout = new QVBoxLayout(&page);
  layout->addWidget(strip);
  layout->addWidget(bar);
  bar->SetMaximum(static_cast<int>(open.Last()));
  strip->SetIndex(open.index);
  strip->SetRate({30000, 1001});
  strip->SetThumbnails(&thumbnails);
  strip->SetTrackBar(bar);
  strip->SetPictureMapping([](std::uint32_t picture) { return static_cast<int>(picture); },
                           [](int position) { return static_cast<std::uint32_t>(position); });
  page.resize(700, 120);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // They may have come while the window opened.
  QTRY_VERIFY_WITH_TIMEOUT(!all.isEmpty(), kWait);

  for (const std::uint32_t picture : {0u, 17u, 64u, open.Last()}) {
    const int x = strip->mapFromGlobal(bar->mapToGlobal(bar->PointOf(static_cast<int>(picture)))).x();
    QTest::mouseMove(strip, QPoint(x, 10));
    const QString expected =
        QStringLiteral("picture %1, %2, %3")
            .arg(picture)
            .arg(QChar::fromLatin1(splicery::PictureTypeLetter(open.index->pictures[picture].Type())))
            .arg(QString::fromStdString(splicery::MillisecondTimeText(picture, {30000, 1001})));
    QTRY_COMPARE(strip->TipText(), expected);
    QVERIFY(!strip->TipImage().isNull());
    QSignalSpy clicked(strip, &FilmStrip::PictureClicked);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].value<std::uint32_t>(), picture);
  }
  // The strip's first cell shows the first picture, which stands within it;
  // looked at without the focus, which frames the strip.
  bar->setFocus();
  QTRY_VERIFY(!strip->hasFocus());
  const QImage drawn = strip->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const QImage* first = thumbnails.Thumbnail(0);
  QVERIFY(first != nullptr);
  QVERIFY(MeanDifference(drawn.copy(QRect(QPoint(0, 0), first->size())), RgbRows(*first)) <= kColourTolerance);

  // Half a thumbnail more than whole ones fit: the thumbnails still reach the
  // strip's right end, leaving no empty band there.
  const int cell = first->width() + 1;
  const int over = cell * (strip->width() / cell) + cell / 2 - strip->width();
  page.resize(page.width() + over, page.height());
  QTRY_COMPARE(strip->width() % cell, cell / 2);
  const QImage widened = strip->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const QColor background = page.palette().color(QPalette::Window);
  int background_rows = 0;
  for (int y = 0; y < first->height(); ++y) {
    if (widened.pixelColor(widened.width() - 2, y) == background) ++background_rows;
  }
  QVERIFY2(background_rows < first->height() / 2, qPrintable(QString::number(background_rows)));
}

SPLICERY_TEST_SUITE(EditorPicturesTest, kWidgets)
#include "editor_pictures_test.moc"
