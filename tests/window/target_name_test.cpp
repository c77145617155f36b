// The target name the save dialog offers, from the source and the range.
#include "rules/target_name.h"

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "test_suites.h"

// Checks SuggestedTargetName with a table of sources, tracks and ranges in a writable folder, then
// with a folder that cannot be written to. The sources are names alone; no test creates them.
class TargetNameTest : public QObject {
  Q_OBJECT

 private slots:
  void NamesTheTargetAfterTheSource_data();
  void NamesTheTargetAfterTheSource();
  void ReadOnlyFolderLeavesTheFolderToTheDialog();
};

void TargetNameTest::NamesTheTargetAfterTheSource_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<int>("track");  // 0: none
  QTest::addColumn<int>("first");  // -1: no range
  QTest::addColumn<int>("last");
  QTest::addColumn<QString>("suggested");
  QTest::newRow("a DAT file") << "AVSEQ01.DAT" << 0 << -1 << 0 << "AVSEQ01.mpg";
  QTest::newRow("a disc image's track") << "vcd.cue" << 3 << -1 << 0 << "vcd-track03.mpg";
  QTest::newRow("a two-digit track") << "vcd.toc" << 12 << -1 << 0 << "vcd-track12.mpg";
  QTest::newRow("a range") << "AVSEQ01.DAT" << 0 << 120 << 480 << "AVSEQ01-000120-000480.mpg";
  QTest::newRow("a track and a range") << "vcd.cue" << 2 << 0 << 9 << "vcd-track02-000000-000009.mpg";
  // Swapping the ending for .mpg would give film.mpg again, the source itself, so "-cut" is added;
  // with a range, as in the next row, the numbers already make the name differ.
  QTest::newRow("a plain MPEG is not offered as its own target") << "film.mpg" << 0 << -1 << 0 << "film-cut.mpg";
  QTest::newRow("a cut of a plain MPEG") << "film.mpg" << 0 << 5 << 7 << "film-000005-000007.mpg";
  QTest::newRow("dots in the name") << "my.film.dat" << 0 << -1 << 0 << "my.film.mpg";
}

void TargetNameTest::NamesTheTargetAfterTheSource() {
  QFETCH(QString, source);
  QFETCH(int, track);
  QFETCH(int, first);
  QFETCH(int, last);
  QFETCH(QString, suggested);
  QTemporaryDir folder;
  // A first picture of -1 means no range whatever `last` holds, while 0 is a real first picture,
  // as the row with 0 to 9 shows.
  const std::optional<std::pair<int, int>> pictures = first < 0 ? std::nullopt : std::optional(std::pair(first, last));
  QCOMPARE(SuggestedTargetName(folder.filePath(source), track == 0 ? std::nullopt : std::optional(track), pictures),
           folder.filePath(suggested));
}

void TargetNameTest::ReadOnlyFolderLeavesTheFolderToTheDialog() {
  QCOMPARE(SuggestedTargetName(QString(), std::nullopt, std::nullopt), QString());
  if (::geteuid() == 0) QSKIP("root writes into every folder");
  QTemporaryDir folder;
  // Read and search rights alone let the folder be entered but no file be made in it, so the
  // suggestion comes back as a bare name.
  QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
  QCOMPARE(SuggestedTargetName(folder.filePath("AVSEQ01.DAT"), std::nullopt, std::nullopt), "AVSEQ01.mpg");
  QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

SPLICERY_TEST_SUITE(TargetNameTest, kCore)
#include "target_name_test.moc"
