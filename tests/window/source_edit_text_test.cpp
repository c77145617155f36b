// What the Source edit shows of a source and what a text typed there names.
#include "rules/source_edit_text.h"

#include <QtTest>

#include "test_suites.h"

Q_DECLARE_METATYPE(NamedSource)

namespace {

// Track 0 stands for no track, so the tables can leave it out for plain files.
NamedSource Named(const QString& path, int track = 0) {
  return {path, track == 0 ? std::nullopt : std::optional(track)};
}

}  // namespace

// The two directions are not plain opposites: the text of a track drops the folder, so reading it
// back needs the source chosen before.
class SourceEditTextTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheSource_data();
  void ShowsTheSource();
  void ReadsTheTypedSource_data();
  void ReadsTheTypedSource();
};

void SourceEditTextTest::ShowsTheSource_data() {
  QTest::addColumn<NamedSource>("source");
  QTest::addColumn<QString>("shown");
  QTest::newRow("a file by its path") << Named("/discs/film.mpg") << "/discs/film.mpg";
  QTest::newRow("a track by its image's name") << Named("/discs/vcd.cue", 3) << "vcd.cue, track 3";
  QTest::newRow("nothing") << Named("") << "";
}

void SourceEditTextTest::ShowsTheSource() {
  QFETCH(NamedSource, source);
  QFETCH(QString, shown);
  QCOMPARE(SourceEditText(source), shown);
}

void SourceEditTextTest::ReadsTheTypedSource_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<NamedSource>("chosen");
  QTest::addColumn<NamedSource>("typed");
  const NamedSource track3 = Named("/discs/vcd.cue", 3);
  QTest::newRow("the text shown keeps the choice") << "vcd.cue, track 3" << track3 << track3;
  // The name matches the chosen image, so its folder is kept and the track alone changes.
  QTest::newRow("another track of the image") << "vcd.cue, track 12" << track3 << Named("/discs/vcd.cue", 12);
  QTest::newRow("the track taken off") << "vcd.cue" << track3 << Named("/discs/vcd.cue");
  QTest::newRow("another image by its path") << "/other/a.toc, track 1" << track3 << Named("/other/a.toc", 1);
  QTest::newRow("a file by its path") << "/other/film.mpg" << track3 << Named("/other/film.mpg");
  QTest::newRow("a name with nothing chosen") << "film.mpg" << Named("") << Named("film.mpg");
  // A bare name is looked for in the folder of the file chosen before; with nothing chosen it
  // stays bare.
  QTest::newRow("a name beside a file chosen") << "film.mpg" << Named("/discs/old.mpg") << Named("/discs/film.mpg");
  // Tracks count from 1, so this ending isn't read as a track and the whole text is taken as the
  // path.
  QTest::newRow("track 0 is no track") << "/d/vcd.cue, track 0" << Named("") << Named("/d/vcd.cue, track 0");
  QTest::newRow("a comma in a file's name") << "/d/a, b.mpg" << Named("") << Named("/d/a, b.mpg");
  // Empty text clears path and track alike and doesn't fall back on the choice.
  QTest::newRow("all typed away") << "" << track3 << Named("");
}

void SourceEditTextTest::ReadsTheTypedSource() {
  QFETCH(QString, text);
  QFETCH(NamedSource, chosen);
  QFETCH(NamedSource, typed);
  const NamedSource read = TypedSource(text, chosen);
  // Path and track are compared apart, so a failure names the part that was misread.
  QCOMPARE(read.path, typed.path);
  QCOMPARE(read.track, typed.track);
}

SPLICERY_TEST_SUITE(SourceEditTextTest, kCore)
#include "source_edit_text_test.moc"
