// How the track chooser lists a disc image's tracks.
#include "rules/track_line.h"

#include <QtTest>

#include "test_suites.h"

// Checks TrackLine's text from a table: each row fills a DiscTrack with a file name, a length in
// sectors and a number of entries, and the whole line is compared.
class TrackLineTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsLengthAsTimeAndCountsEntries_data();
  void ListsLengthAsTimeAndCountsEntries();
};

void TrackLineTest::ListsLengthAsTimeAndCountsEntries_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<qint64>("sectors");
  QTest::addColumn<int>("entries");
  QTest::addColumn<QString>("line");
  QTest::newRow("one entry") << "AVSEQ01.DAT" << qint64(75) << 1 << "Track 2: AVSEQ01.DAT, 0:00:01.000, 1 entry";
  QTest::newRow("no entry") << "AVSEQ01.DAT" << qint64(0) << 0 << "Track 2: AVSEQ01.DAT, 0:00:00.000, 0 entries";
  QTest::newRow("several entries") << "AVSEQ01.DAT" << qint64(150) << 3
                                   << "Track 2: AVSEQ01.DAT, 0:00:02.000, 3 entries";
  // A sector is 1/75 s: 76 sectors end 13.33 ms after the second.
  QTest::newRow("part of a second, rounded")
      << "AVSEQ01.DAT" << qint64(76) << 2 << "Track 2: AVSEQ01.DAT, 0:00:01.013, 2 entries";
  // 75 * 3725 sectors are 3725 s, or 1:02:05, and the 60 left over are 60/75 s, or .800.
  QTest::newRow("past an hour") << "AVSEQ02.DAT" << qint64(75 * 3725 + 60) << 1
                                << "Track 2: AVSEQ02.DAT, 1:02:05.800, 1 entry";
  // An empty file name is replaced by words, while the time and the entry count are still listed.
  QTest::newRow("no MPEG file") << "" << qint64(0) << 0 << "Track 2: no MPEG file, 0:00:00.000, 0 entries";
}

void TrackLineTest::ListsLengthAsTimeAndCountsEntries() {
  QFETCH(QString, file);
  QFETCH(qint64, sectors);
  QFETCH(int, entries);
  QFETCH(QString, line);
  splicery::DiscTrack track;
  track.number = 2;
  track.file_name = file.toStdString();
  track.file_sectors = sectors;
  // The entries' own sectors stay 0, since the expected line shows how many there are and not
  // where.
  track.entry_sectors.assign(static_cast<std::size_t>(entries), 0);
  QCOMPARE(TrackLine(track), line);
}

SPLICERY_TEST_SUITE(TrackLineTest, kCore)
#include "track_line_test.moc"
