// Page 1's check of its two paths, on files in a temporary folder.
#include "rules/path_verdict.h"

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "test_suites.h"

// Checks which problem texts a source, an optional track and a target produce, and whether the
// wizard may go on. QtTest runs initTestCase once to fill the temporary folder, then runs
// ChecksBothPaths for each row of its data function. The rows share that folder and name its
// entries, so a new row may need a new entry there. Nothing in the test body writes to the folder,
// so the rows do not depend on their order.
class PathVerdictTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void ChecksBothPaths_data();
  void ChecksBothPaths();

 private:
  // An empty name stays empty, because joining it to the folder would name the folder itself and
  // the rows with nothing named would test something else.
  QString PathOf(const QString& name) const { return name.isEmpty() ? name : folder_.filePath(name); }

  QTemporaryDir folder_;
};

void PathVerdictTest::initTestCase() {
  QVERIFY(folder_.isValid());
  const QDir dir(folder_.path());
  for (const char* name : {"movie.mpg", "other.mpg", "vcd.cue", "locked.mpg", "readonly.mpg"}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bytes");
  }
  QVERIFY(dir.mkdir("folder"));
  QVERIFY(dir.mkdir("readonly"));
  QVERIFY(QFile::link(dir.filePath("movie.mpg"), dir.filePath("link.mpg")));
  // No permission bits at all, so even the owner is refused. The bits are changed only after the
  // loop has written and closed the files.
  QVERIFY(QFile::setPermissions(dir.filePath("locked.mpg"), {}));
  QVERIFY(QFile::setPermissions(dir.filePath("readonly.mpg"), QFile::ReadOwner));
  // Read and execute let the owner enter and list the folder, but without write no file can be
  // created in it.
  QVERIFY(QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner));
}

void PathVerdictTest::ChecksBothPaths_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<int>("track");  // 0: none
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("source_problem");
  QTest::addColumn<QString>("target_problem");
  QTest::addColumn<bool>("next");
  QTest::addColumn<bool>("needs_permissions");

  // Rows that rest on permission bits pass true as the last argument; the others leave it out.
  auto row = [](const char* name, const char* source, int track, const char* target, const char* source_problem,
                const char* target_problem, bool next, bool needs_permissions = false) {
    QTest::newRow(name) << source << track << target << source_problem << target_problem << next << needs_permissions;
  };
  // An unnamed path is no problem to report, yet it blocks the next step. Empty problem texts
  // alone therefore do not mean that next is true.
  row("nothing named", "", 0, "", "", "", false);
  row("source only", "movie.mpg", 0, "", "", "", false);
  row("target only", "", 0, "new.mpg", "", "", false);
  row("a new target", "movie.mpg", 0, "new.mpg", "", "", true);
  row("a target that exists", "movie.mpg", 0, "other.mpg", "", "", true);
  row("missing source", "absent.mpg", 0, "new.mpg", "No such file", "", false);
  row("source a folder", "folder", 0, "new.mpg", "A folder, not a file", "", false);
  row("source that cannot be read", "locked.mpg", 0, "new.mpg", "Cannot be read", "", false, true);
  row("disc image without a track", "vcd.cue", 0, "new.mpg", "A disc image: add \", track N\"", "", false);
  row("disc image's track", "vcd.cue", 2, "new.mpg", "", "", true);
  row("target a folder", "movie.mpg", 0, "folder", "", "A folder, not a file", false);
  row("target is the source", "movie.mpg", 0, "movie.mpg", "", "The target is the source", false);
  row("target links to the source", "movie.mpg", 0, "link.mpg", "", "The target is the source", false);
  // The spelling differs from the source's, so comparing the path texts would miss the match. The
  // entry called folder must exist for this path to resolve.
  row("target names the source another way", "movie.mpg", 0, "folder/../movie.mpg", "", "The target is the source",
      false);
  row("disc image as its own track's target", "vcd.cue", 1, "vcd.cue", "", "The target is the source", false);
  row("target in a missing folder", "movie.mpg", 0, "absent/new.mpg", "", "No such folder", false);
  row("target that cannot be written", "movie.mpg", 0, "readonly.mpg", "", "Cannot be written", false, true);
  row("target in a folder that cannot be written", "movie.mpg", 0, "readonly/new.mpg", "", "Cannot be written", false,
      true);
  // Each path gets its own message; a bad source does not hide a bad target.
  row("both refused", "absent.mpg", 0, "absent/new.mpg", "No such file", "No such folder", false);
}

void PathVerdictTest::ChecksBothPaths() {
  QFETCH(QString, source);
  QFETCH(int, track);
  QFETCH(QString, target);
  QFETCH(QString, source_problem);
  QFETCH(QString, target_problem);
  QFETCH(bool, next);
  QFETCH(bool, needs_permissions);
  // Permission bits do not stop root, so the refusals these rows expect would not occur.
  if (needs_permissions && ::geteuid() == 0) QSKIP("root reads and writes every file");
  // Track 0 becomes an empty optional, while 2 is passed on as track 2.
  const PathVerdict verdict(PathOf(source), track == 0 ? std::nullopt : std::optional(track), PathOf(target));
  QCOMPARE(verdict.SourceProblem(), source_problem);
  QCOMPARE(verdict.TargetProblem(), target_problem);
  QCOMPARE(verdict.AllowsNext(), next);
}

SPLICERY_TEST_SUITE(PathVerdictTest, kCore)
#include "path_verdict_test.moc"
