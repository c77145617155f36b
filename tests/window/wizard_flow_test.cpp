// The wizard's pages driven through its real widgets: file choice, the NEXT
// gate, analysis, writing with progress and the user's break, and the error box.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "engine_run.h"
#include "rules/segment_list.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "util/error_box.h"
#include "wizard_test_support.h"

namespace {

// What a broken write from a plain source leaves ahead of the end code: the first block, copied
// before the input is first looked at. The break tests compare the target with exactly this many
// bytes.
constexpr int kPlainBlock = 2048;
// The same first block for a DAT source, counted in the bytes UserDataOf gives, since those are
// what the target holds.
constexpr int kSectorUserData = 2324;

enum class SourceKind { Plain, Dat };

QByteArray SourceBytes(SourceKind kind, const StreamShape& shape) {
  return kind == SourceKind::Dat ? DatFile(shape) : PlainStream(shape);
}

// What a whole conversion writes: every pack, then the end code.
QByteArray WholeTarget(SourceKind kind, const QByteArray& source) {
  // A DAT is compared by what UserDataOf takes out of it, since the target holds that and not the
  // file's own bytes; a plain source is copied as it stands.
  return (kind == SourceKind::Dat ? UserDataOf(source) : source) + kEndCode;
}

// splicery-cli's exit status, or -1 when it did not end.
int RunCli(const QStringList& args) {
  QProcess cli;
  cli.start(QStringLiteral(SPLICERY_CLI), args);
  // A start that fails, a run past waitForFinished's default time limit and a crash all give -1,
  // which cannot be taken for the exit statuses 0 and 3 that the tests look for.
  return cli.waitForFinished() && cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

struct SaveDialogSeen {
  QString offered;
  bool asked = false;
};

// Opens the target's save dialog and accepts what it offers, or `name` typed
// over it; says No to any question the dialog asks.
SaveDialogSeen AcceptTargetDialog(SourcePage& page, const QString& name = QString()) {
  SaveDialogSeen seen;
  // Set up before the click below, because the dialog is answered while the click is still
  // running: `seen` is returned right after it and must be filled by then.
  WhenModal<QFileDialog>([&seen, name](QFileDialog* dialog) {
    // The watch for a question has to be running before accept(), since the question comes up
    // inside that call and holds it until it is answered.
    const QPointer<QTimer> question = WhenModal<QMessageBox>([&seen](QMessageBox* asked) {
      seen.asked = true;
      asked->button(QMessageBox::No)->click();
    });
    auto* name_edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.offered = dialog->directory().filePath(name_edit->text());
    if (!name.isEmpty()) name_edit->setText(name);
    // QFileDialog makes accept() protected, while QDialog has it public; the call is virtual, so
    // the file dialog's own version still runs, with its question about replacing.
    static_cast<QDialog*>(dialog)->accept();
    // After a No the dialog stays open, and without this the click that opened it would not
    // return.
    if (dialog->isVisible()) dialog->reject();
    // With no question asked the timer is still looking for a message box and could answer one
    // that belongs to a later step. The QPointer is null if the timer has been deleted already.
    if (question && question->isActive()) {
      question->stop();
      question->deleteLater();
    }
  });
  QTest::mouseClick(page.targetBrowseButton, Qt::LeftButton);
  return seen;
}

// Answers each question NEXT asks before it takes a file as the target, and
// counts them, while it lives.
struct ReplaceQuestions {
  // A timer looks for the box every 5 ms, because the click on NEXT does not return while a modal
  // box is up, and the answer has to come from an event handled inside it.
  explicit ReplaceQuestions(QMessageBox::StandardButton answer) {
    QObject::connect(&poll, &QTimer::timeout, &poll, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Matched by object name, so other message boxes are left alone. A box already answered may
      // still be up at the next timeout, before its click has been handled, and must not be
      // counted twice.
      if (!box || box->objectName() != QStringLiteral("ReplaceTargetQuestion") || box == answered) return;
      answered = box;
      ++asked;
      seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
      no_by_default = box->defaultButton() == box->button(QMessageBox::No);
      // The click is queued rather than made here, so this handler returns first; with the box as
      // its context, it is dropped if the box is gone by then.
      QMetaObject::invokeMethod(
          box, [box, answer] { box->button(answer)->click(); }, Qt::QueuedConnection);
    });
    poll.start(5);
  }

  QTimer poll;
  // Becomes null when the box is destroyed, so a later box is counted even if it is given the same
  // address.
  QPointer<QMessageBox> answered;
  int asked = 0;
  SeenBox seen;
  bool no_by_default = false;
};

// Runs `action` at the write's first break poll, i.e. after the first block.
void DuringWrite(MainWindow& form, std::function<void()> action) {
  // The lambda has to disconnect itself, but its connection exists only once connect() has
  // returned; the shared pointer lets it find the value filled in afterwards.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = QObject::connect(form.writePage->writingLog, &QPlainTextEdit::textChanged, &form, [once, action] {
    // Cut first, so later lines in the log do not run the action again. The action itself waits
    // for the event loop, which turns while the write looks for input, and so runs outside the
    // log's own change signal.
    QObject::disconnect(*once);
    QTimer::singleShot(0, action);
  });
}

}  // namespace

// Lets SourceKind be a column type of the test tables; the macro has to stand at global scope,
// outside the namespace above that holds the enum.
Q_DECLARE_METATYPE(SourceKind)

class WizardFlowTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this once before the first test, and init() below before each test and each row
  // of its table, so each row begins from the same choice of cut.
  void initTestCase() { NameApplication(*qApp); }
  // The writes compared here are the faithful cut's.
  void init() { ChooseFaithfulCutForNewWindows(); }

  // QtTest runs a slot once for each row that the slot of the same name with _data added; the two
  // names must change together.
  void NextFollowsBothPathEdits_data();
  void NextFollowsBothPathEdits();
  void TypedNameReplacesTheDialogsChoice();
  void TypedPathsAreTheFilesUsed_data();
  void TypedPathsAreTheFilesUsed();
  void WholeSourceRunsThroughAllPages_data();
  void WholeSourceRunsThroughAllPages();
  void FileThatCannotBeOpenedStaysOnPageOne_data();
  void FileThatCannotBeOpenedStaysOnPageOne();
  void SaveDialogOffersANameAndAsksOnlyToReplace();
  void TypedTargetOverAFileAsksFirst_data();
  void TypedTargetOverAFileAsksFirst();
  void HeldSourceIsReadByOthersButNotWritten();
  void EmptyNewTargetIsRemoved_data();
  void EmptyNewTargetIsRemoved();
  void WritePageSaysHowTheWriteEnded_data();
  void WritePageSaysHowTheWriteEnded();
  void BreakDuringWrite_data();
  void BreakDuringWrite();
  void CloseDuringWriteAsksFirst_data();
  void CloseDuringWriteAsksFirst();
  void ErrorBoxEndsWithFullStop_data();
  void ErrorBoxEndsWithFullStop();
  void WriterErrorReturnsToPageTwo_data();
  void WriterErrorReturnsToPageTwo();
  void FatalAnalysisShowsWhyAndReleasesFiles_data();
  void FatalAnalysisShowsWhyAndReleasesFiles();
  void FloatingPointErrorInAnalysisReleasesFiles();
  void RenderEachPage();
};

// Typed paths are checked as they are typed: a refusal shows beside its edit
// and NEXT waits. {folder} is the wizard's folder, which holds source.mpg.
void WizardFlowTest::NextFollowsBothPathEdits_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("source_problem");
  QTest::addColumn<QString>("target_problem");
  // An edit still empty is not refused: no line shows beside it, but NEXT stays disabled until
  // both paths will do.
  QTest::newRow("both empty") << ""
                              << "" << false << ""
                              << "";
  QTest::newRow("source only") << "{folder}/source.mpg"
                               << "" << false << ""
                               << "";
  QTest::newRow("target only") << ""
                               << "{folder}/b.mpg" << false << ""
                               << "";
  QTest::newRow("both typed") << "{folder}/source.mpg"
                              << "{folder}/b.mpg" << true << ""
                              << "";
  // One space counts as a typed source, and so is refused as a missing file; the same space as
  // target brings no line of its own here.
  QTest::newRow("spaces name no file") << " "
                                       << " " << false << "No such file"
                                       << "";
  QTest::newRow("missing source") << "{folder}/a.dat"
                                  << "{folder}/b.mpg" << false << "No such file"
                                  << "";
  QTest::newRow("a folder as either") << "{folder}"
                                      << "{folder}" << false << "A folder, not a file"
                                      << "A folder, not a file";
  // The detour through ./ spells the source's path another way, so the text of the two paths
  // differs while the file is the same.
  QTest::newRow("target is the source") << "{folder}/source.mpg"
                                        << "{folder}/./source.mpg" << false << ""
                                        << "The target is the source";
  QTest::newRow("target in a missing folder") << "{folder}/source.mpg"
                                              << "{folder}/no/b.mpg" << false << ""
                                              << "No such folder";
}

void WizardFlowTest::NextFollowsBothPathEdits() {
  QFETCH(QString, source);
  QFETCH(QString, target);
  QFETCH(bool, enabled);
  QFETCH(QString, source_problem);
  QFETCH(QString, target_problem);
  Wizard wizard;
  SourcePage& page = *wizard.form.sourcePage;
  // Stored before the typing, since the paths are checked as they are typed and the source has to
  // be there by the last key.
  wizard.Store("source.mpg", PlainStream({}));
  QTest::keyClicks(page.sourceEdit, source.replace("{folder}", wizard.folder.path()));
  QTest::keyClicks(page.targetEdit, target.replace("{folder}", wizard.folder.path()));
  QCOMPARE(page.nextButton->isEnabled(), enabled);
  QCOMPARE(page.sourceProblemLabel->text(), source_problem);
  // isVisible() is false for a label inside a hidden parent too, so this also needs page 1 to be
  // the one shown.
  QCOMPARE(page.sourceProblemLabel->isVisible(), !source_problem.isEmpty());
  QCOMPARE(page.targetProblemLabel->text(), target_problem);
  QCOMPARE(page.targetProblemLabel->isVisible(), !target_problem.isEmpty());

  // A good source typed over a refused one clears its line.
  page.sourceEdit->selectAll();
  QTest::keyClicks(page.sourceEdit, wizard.PathOf("source.mpg"));
  QVERIFY(!page.sourceProblemLabel->isVisible());
}

// A name typed over a dialog's choice is the one NEXT opens.
void WizardFlowTest::TypedNameReplacesTheDialogsChoice() {
  Wizard wizard;
  const QString source = wizard.Store("held.dat", DatFile({}));
  const QString target = wizard.PathOf("held.mpg");
  wizard.Choose(source, target);
  QCOMPARE(wizard.form.sourcePage->sourceEdit->text(), source);
  QCOMPARE(wizard.form.sourcePage->targetEdit->text(), target);
  QVERIFY(wizard.form.sourcePage->nextButton->isEnabled());

  // Emptying the edit has to disable NEXT again, which shows that the dialog's earlier choice is
  // not kept behind the text.
  wizard.form.sourcePage->targetEdit->selectAll();
  QTest::keyClick(wizard.form.sourcePage->targetEdit, Qt::Key_Delete);
  QVERIFY(!wizard.form.sourcePage->nextButton->isEnabled());
  const QString typed = wizard.PathOf("typed-by-hand.mpg");
  QTest::keyClicks(wizard.form.sourcePage->targetEdit, typed);
  QVERIFY(wizard.form.sourcePage->nextButton->isEnabled());
  QCOMPARE(wizard.form.sourcePage->saveDialog->FileName(), typed);

  QTest::mouseClick(wizard.form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), wizard.form.rangePage);
  // NEXT creates the target it opens, so the file that now exists tells which of the two names was
  // used.
  QVERIFY(QFile::exists(typed));
  QVERIFY(!QFile::exists(target));
}

void WizardFlowTest::TypedPathsAreTheFilesUsed_data() {
  QTest::addColumn<bool>("after_done");
  QTest::newRow("paths typed, dialogs never used") << false;
  QTest::newRow("target typed after Done") << true;
}

void WizardFlowTest::TypedPathsAreTheFilesUsed() {
  QFETCH(bool, after_done);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = PlainStream({});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QString target = wizard.PathOf("again.mpg");
  // After a full run the source is still in its edit and the target edit is empty, so only the
  // target is typed; in the other row both are.
  if (after_done) {
    wizard.Analyse(source, wizard.PathOf("first.mpg"));
    QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
    QTest::mouseClick(form.writePage->doneButton, Qt::LeftButton);
  } else {
    QTest::keyClicks(form.sourcePage->sourceEdit, source);
  }
  QTest::keyClicks(form.sourcePage->targetEdit, target);
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(ReadWhole(target), source_bytes + kEndCode);
}

void WizardFlowTest::WholeSourceRunsThroughAllPages_data() {
  QTest::addColumn<SourceKind>("kind");
  QTest::newRow("plain MPEG") << SourceKind::Plain;
  QTest::newRow("Video CD DAT") << SourceKind::Dat;
}

void WizardFlowTest::WholeSourceRunsThroughAllPages() {
  QFETCH(SourceKind, kind);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = SourceBytes(kind, {});
  const QString source = wizard.Store("source", source_bytes);
  const QString target = wizard.PathOf("first.mpg");

  wizard.Analyse(source, target);
  QCOMPARE(wizard.Page(), form.rangePage);
  QVERIFY(wizard.AnalysisLog().startsWith("[INFO] File size: " + QString::number(source_bytes.size()) + " bytes"));
  QVERIFY(wizard.AnalysisLog().contains("[INFO] Total Frames: " + form.rangePage->lastFrameLabel->text()));
  // Analysis presets the range to the whole source, from frame 0 to the last one, which is why a
  // write with the edits untouched copies everything.
  QCOMPARE(form.rangePage->startFrameEdit->text(), "0");
  QCOMPARE(form.rangePage->endFrameEdit->text(), form.rangePage->lastFrameLabel->text());

  // Previous gives both files back and takes away the empty target NEXT made.
  QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.sourcePage);
  QVERIFY(!form.sourceHandle);
  QVERIFY(!form.targetHandle.IsOpen());
  QVERIFY(IsReleased(source));
  QVERIFY(!QFile::exists(target));

  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.writePage);
  const QByteArray expected = WholeTarget(kind, source_bytes);
  QCOMPARE(ReadWhole(target), expected);
  QVERIFY(wizard.WritingLog().startsWith("[INFO] Start writting target file " + target));
  QVERIFY(wizard.WritingLog().endsWith("[INFO] Wrote " + QString::number(expected.size()) + " bytes"));
  // The bar follows the writer only when the window paints, but is full once it is done.
  QCOMPARE(form.writePage->writeProgress->value(), 100);
  QCOMPARE(form.writePage->writingLabel->text(), "New MPEG file written");
  QVERIFY(!form.writePage->cancelButton->isEnabled());
  QVERIFY(form.writePage->doneButton->isEnabled());
  QVERIFY(IsReleased(source));
  QVERIFY(IsReleased(target));

  // Done keeps the source, so the same one can be cut again into a new target.
  QTest::mouseClick(form.writePage->doneButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.sourcePage);
  // The target is cleared in the edit and in the dialog alike; a name left in either could send
  // the next write over the file just made.
  QCOMPARE(form.sourcePage->targetEdit->text(), QString());
  QCOMPARE(form.sourcePage->saveDialog->FileName(), QString());
  QVERIFY(!form.sourcePage->nextButton->isEnabled());
  QCOMPARE(form.sourcePage->sourceEdit->text(), source);

  const QString second = wizard.PathOf("second.mpg");
  ChooseThroughDialog(form.sourcePage->targetBrowseButton, second);
  wizard.Activate();
  QVERIFY(form.sourcePage->nextButton->isEnabled());
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  // The same bytes as the first target, so nothing of the earlier write, such as a position in the
  // source, carries over into the second.
  QCOMPARE(ReadWhole(second), expected);
}

void WizardFlowTest::FileThatCannotBeOpenedStaysOnPageOne_data() {
  QTest::addColumn<QString>("case_name");
  // %source and %target stand for the wizard's paths, which are known only when the test runs.
  QTest::addColumn<QString>("expected_line");
  QTest::newRow("source gone after the choice") << "gone"
                                                << "[ERROR] Error reading source file: %source";
  QTest::newRow("target held by another writer") << "held"
                                                 << "[ERROR] Error writting target file: %target";
}

void WizardFlowTest::FileThatCannotBeOpenedStaysOnPageOne() {
  QFETCH(QString, case_name);
  QFETCH(QString, expected_line);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = PlainStream({});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QString target = wizard.PathOf("target.mpg");

  // As another window or splicery-cli writing the file would hold it.
  splicery::FileHandle writer;
  // The files are chosen while both are still fine, so NEXT is enabled; the trouble is made
  // afterwards, and only the opening can find it.
  wizard.Choose(source, target);
  if (case_name == "gone") QFile::remove(source);
  // Create makes the file and keeps it open; `writer` lives to the end of the test, so the target
  // stays held through the click on NEXT.
  if (case_name == "held") writer = splicery::FileHandle::Create(QFile::encodeName(target).toStdString());
  QVERIFY(form.sourcePage->nextButton->isEnabled());
  // The held file came after the dialog's choice: NEXT asks before it tries it.
  ReplaceQuestions questions(QMessageBox::Yes);
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(questions.asked, case_name == "held" ? 1 : 0);

  QCOMPARE(wizard.Page(), form.sourcePage);
  QVERIFY(wizard.AnalysisLog().endsWith(QString(expected_line).replace("%source", source).replace("%target", target)));
  QVERIFY(!form.sourceHandle);
  QCOMPARE(ReadWhole(source).size(), case_name == "gone" ? 0 : source_bytes.size());
  if (QFile::exists(source)) QVERIFY(IsReleased(source));
  // A source that cannot be opened must not leave behind a new, empty target.
  if (case_name == "gone") QVERIFY(!QFile::exists(target));
}

// The dialog offers the source's name, then the range page 2 left set; a new
// file is taken without a question, an existing one only once replacing it
// is confirmed.
void WizardFlowTest::SaveDialogOffersANameAndAsksOnlyToReplace() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  SourcePage& page = *form.sourcePage;
  const QString source = wizard.Store("AVSEQ01.DAT", DatFile({.packs = 120}));
  ChooseThroughDialog(page.sourceBrowseButton, source);
  SaveDialogSeen seen = AcceptTargetDialog(page);
  QCOMPARE(seen.offered, wizard.PathOf("AVSEQ01.mpg"));
  QVERIFY(!seen.asked);
  QCOMPARE(page.targetEdit->text(), wizard.PathOf("AVSEQ01.mpg"));

  wizard.Activate();
  QTest::mouseClick(page.nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  form.rangePage->startFrameEdit->setText("10");
  form.rangePage->endFrameEdit->setText("20");
  QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  // The earlier target is taken out before the dialog opens again, so the name it offers comes
  // from the source and the range.
  page.targetEdit->selectAll();
  QTest::keyClick(page.targetEdit, Qt::Key_Delete);
  seen = AcceptTargetDialog(page);
  QCOMPARE(seen.offered, wizard.PathOf("AVSEQ01-000010-000020.mpg"));
  QVERIFY(!seen.asked);

  // An existing file: the dialog asks to replace it, and No keeps the choice before.
  const QString existing = wizard.Store("existing.mpg", "old");
  // The name is typed over the offer. The helper answers No, so neither the edit nor the file may
  // change.
  seen = AcceptTargetDialog(page, existing);
  QVERIFY(seen.asked);
  QCOMPARE(page.targetEdit->text(), wizard.PathOf("AVSEQ01-000010-000020.mpg"));
  QCOMPARE(ReadWhole(existing), "old");
}

// A typed target that names a file asks as the dialog does, before anything
// touches the file; a file the user agreed to replace keeps its bytes until
// the write begins.
void WizardFlowTest::TypedTargetOverAFileAsksFirst_data() {
  QTest::addColumn<bool>("replace");
  QTest::addColumn<QString>("then");
  QTest::newRow("No keeps the file and page 1") << false << "";
  QTest::newRow("Yes, then Previous leaves the file whole") << true << "previous";
  QTest::newRow("Yes, then quitting leaves the file whole") << true << "close";
  QTest::newRow("Yes, then a write replaces the file") << true << "write";
}

void WizardFlowTest::TypedTargetOverAFileAsksFirst() {
  QFETCH(bool, replace);
  QFETCH(QString, then);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = PlainStream({});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QByteArray old_bytes("the user's own file, longer than nothing");
  const QString target = wizard.Store("existing.mpg", old_bytes);
  QTest::keyClicks(form.sourcePage->sourceEdit, source);
  QTest::keyClicks(form.sourcePage->targetEdit, target);

  ReplaceQuestions questions(replace ? QMessageBox::Yes : QMessageBox::No);
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(questions.asked, 1);
  QCOMPARE(questions.seen.caption, "Splicery v1.03");
  QCOMPARE(questions.seen.text, target + " already exists.\nDo you want to replace it?");
  QCOMPARE(questions.seen.buttons, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(questions.no_by_default);
  QCOMPARE(ReadWhole(target), old_bytes);
  if (!replace) {
    QCOMPARE(wizard.Page(), form.sourcePage);
    QVERIFY(!form.sourceHandle);
    QVERIFY(IsReleased(source));
    QVERIFY(IsReleased(target));
    // An empty log shows that the analysis did not begin, so No stops NEXT before the source is
    // examined.
    QVERIFY(wizard.AnalysisLog().isEmpty());
    return;
  }
  QCOMPARE(wizard.Page(), form.rangePage);
  // Page 2 holds the target already, although not one byte of it has been written yet.
  QVERIFY(!IsReleased(target));

  if (then == "previous") {
    QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
    QCOMPARE(ReadWhole(target), old_bytes);
    // Agreed to once for this name: NEXT takes it again without a question.
    QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
    QCOMPARE(wizard.Page(), form.rangePage);
    QCOMPARE(questions.asked, 1);
    QCOMPARE(ReadWhole(target), old_bytes);
  }
  if (then == "close") {
    // close() returns false when the window turns the request down; on page 2 nothing is being
    // written, so it must go through.
    QVERIFY(form.close());
    QCOMPARE(ReadWhole(target), old_bytes);
  }
  if (then == "write") {
    QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
    // The whole file is compared, so old bytes left behind the new ones would show as well.
    QCOMPARE(ReadWhole(target), source_bytes + kEndCode);
  }
  QCOMPARE(ReadWhole(source), source_bytes);
}

// While page 2 holds the files, the command line may read the source but
// neither write over it nor read the target the window is to write.
void WizardFlowTest::HeldSourceIsReadByOthersButNotWritten() {
  Wizard wizard;
  const QByteArray source_bytes = PlainStream({});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QString other = wizard.Store("other.mpg", source_bytes);
  const QString target = wizard.PathOf("target.mpg");
  wizard.Analyse(source, target);
  QCOMPARE(wizard.Page(), wizard.form.rangePage);

  // Status 0 shows that reading is shared, while 3 below is what the command line returns when a
  // file is held against it.
  QCOMPARE(RunCli({"info", source}), 0);
  // A good input of the same bytes, so the failure comes from the held output. A conversion that
  // did go through would add the end code, and the next comparison would show it.
  QCOMPARE(RunCli({"convert", other, source}), 3);
  QCOMPARE(ReadWhole(source), source_bytes);
  QCOMPARE(RunCli({"info", target}), 3);
}

// NEXT creates the target; one that was not there before goes again while
// it is empty, a file the user had stays.
void WizardFlowTest::EmptyNewTargetIsRemoved_data() {
  QTest::addColumn<QString>("leaving");
  QTest::addColumn<QByteArray>("target_before");  // "-": none
  QTest::addColumn<bool>("target_after");
  QTest::newRow("Previous, a new target") << "previous" << QByteArray("-") << false;
  QTest::newRow("Previous, the user's file") << "previous" << QByteArray("old bytes") << true;
  // An empty file of the user's and a new target look alike on page 2, so the window has to go by
  // whether the file was there before NEXT, not by its size.
  QTest::newRow("Previous, the user's empty file") << "previous" << QByteArray() << true;
  QTest::newRow("closed on page 2, a new target") << "close" << QByteArray("-") << false;
  QTest::newRow("closed on page 2, the user's file") << "close" << QByteArray("old bytes") << true;
  QTest::newRow("written, then closed") << "write" << QByteArray("-") << true;
  QTest::newRow("written over the user's file") << "write" << QByteArray("old bytes") << true;
}

void WizardFlowTest::EmptyNewTargetIsRemoved() {
  QFETCH(QString, leaving);
  QFETCH(QByteArray, target_before);
  QFETCH(bool, target_after);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = PlainStream({});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QString target = wizard.PathOf("target.mpg");
  // An empty array still writes a file, of no bytes; only "-" leaves the target absent.
  if (target_before != "-") WriteWhole(target, target_before);
  wizard.Analyse(source, target);
  QCOMPARE(wizard.Page(), form.rangePage);
  // The user's file keeps its bytes until the write begins.
  QCOMPARE(ReadWhole(target), target_before == "-" ? QByteArray() : target_before);

  if (leaving == "previous") QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  if (leaving == "write") QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  if (leaving == "close" || leaving == "write") QVERIFY(form.close());
  QCOMPARE(QFile::exists(target), target_after);
  if (leaving == "write") QCOMPARE(ReadWhole(target), source_bytes + kEndCode);
  if (leaving != "write" && target_after) QCOMPARE(ReadWhole(target), target_before);
  QCOMPARE(ReadWhole(source), source_bytes);
}

// Page 3's heading says how the write ended; the bar stays where a write
// that stopped or failed left it, and is full for one that is done.
void WizardFlowTest::WritePageSaysHowTheWriteEnded_data() {
  QTest::addColumn<QString>("ending");
  QTest::addColumn<QString>("heading");
  QTest::newRow("done") << "done"
                        << "New MPEG file written";
  QTest::newRow("stopped by Cancel") << "cancel"
                                     << "Writing stopped: the log below says what was written";
  QTest::newRow("a list whose source went missing") << "missing source"
                                                    << "Writing failed: the log below says why";
}

void WizardFlowTest::WritePageSaysHowTheWriteEnded() {
  QFETCH(QString, ending);
  QFETCH(QString, heading);
  Wizard wizard;
  MainWindow& form = wizard.form;
  // Long enough that the write is still going when the Cancel press comes, so the bar can stop
  // short of 100.
  const QString source = wizard.Store("source.mpg", PlainStream({.packs = 200}));
  // There as the list is made, gone when the join reads it.
  const QString missing = wizard.Store("gone.mpg", PlainStream({}));
  wizard.Analyse(source, wizard.PathOf("target.mpg"));
  // Filled in by the action during the write; the variable must outlive it, which the wait for
  // Done below sees to.
  QString heading_while_writing;
  DuringWrite(form, [&] {
    heading_while_writing = form.writePage->writingLabel->text();
    if (ending == "cancel") QTest::mouseClick(form.writePage->cancelButton, Qt::LeftButton);
  });
  if (ending == "missing source") {
    // With segments in the list the write joins them in order: the good source comes first, so
    // that part of the work is done when the missing one is reached.
    form.rangePage->AddSegment(SegmentList::WholeSource(ChoiceOf(source)));
    form.rangePage->AddSegment(SegmentList::WholeSource(ChoiceOf(missing)));
    QVERIFY(QFile::remove(missing));
  }
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.writePage);
  // Done is enabled for each of the three endings, so it marks the end of the write; the limit of
  // 30 s replaces the shorter default of QTRY_VERIFY.
  QTRY_VERIFY_WITH_TIMEOUT(form.writePage->doneButton->isEnabled(), 30000);

  QCOMPARE(heading_while_writing, "Writting new MPEG file");
  QCOMPARE(form.writePage->writingLabel->text(), heading);
  const int bar = form.writePage->writeProgress->value();
  if (ending == "done") {
    QCOMPARE(bar, 100);
  } else {
    QVERIFY2(bar < 100, qPrintable(QString::number(bar)));
  }
  if (ending == "missing source") {
    // The first source was read before the second was missed.
    QVERIFY(bar > 0);
    QVERIFY(wizard.WritingLog().endsWith(missing));
  }
}

void WizardFlowTest::BreakDuringWrite_data() {
  QTest::addColumn<SourceKind>("kind");
  QTest::addColumn<QString>("press");
  // break_lines counts the warnings in the log, one for each press that breaks, and 0 means the
  // write must run to its end.
  QTest::addColumn<int>("break_lines");
  QTest::newRow("left press on Cancel") << SourceKind::Plain << "left" << 1;
  QTest::newRow("right press on Cancel, DAT") << SourceKind::Dat << "right" << 1;
  QTest::newRow("key press anywhere in the window") << SourceKind::Plain << "key" << 1;
  QTest::newRow("Esc") << SourceKind::Dat << "escape" << 1;
  // Both keys are noted although they arrive at the same look at the input, so the log has two
  // warnings while the target is cut at the same place as for one.
  QTest::newRow("two key presses in one poll") << SourceKind::Plain << "two keys" << 2;
  QTest::newRow("middle press on Cancel") << SourceKind::Plain << "middle" << 0;
  QTest::newRow("left press on the log") << SourceKind::Plain << "log" << 0;
}

void WizardFlowTest::BreakDuringWrite() {
  QFETCH(SourceKind, kind);
  QFETCH(QString, press);
  QFETCH(int, break_lines);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = SourceBytes(kind, {.packs = 200});
  const QString source = wizard.Store("long", source_bytes);
  const QString target = wizard.PathOf("broken.mpg");
  wizard.Analyse(source, target);

  // Presses are sent to the window and not to a widget, so they pass through Qt's usual delivery,
  // where the write's watch over input can act on them.
  QWindow* window = form.windowHandle();
  auto centre_of = [&form](QWidget* control) { return control->mapTo(&form, control->rect().center()); };
  QWidget* focus_after_press = nullptr;
  DuringWrite(form, [&] {
    if (press == "left") QTest::mouseClick(window, Qt::LeftButton, {}, centre_of(form.writePage->cancelButton));
    if (press == "right") QTest::mouseClick(window, Qt::RightButton, {}, centre_of(form.writePage->cancelButton));
    if (press == "middle") QTest::mouseClick(window, Qt::MiddleButton, {}, centre_of(form.writePage->cancelButton));
    if (press == "log") QTest::mouseClick(window, Qt::LeftButton, {}, centre_of(form.writePage->writingLog));
    if (press == "key" || press == "two keys") QTest::keyClick(window, Qt::Key_A);
    if (press == "two keys") QTest::keyClick(window, Qt::Key_Space);
    if (press == "escape") QTest::keyClick(window, Qt::Key_Escape);
    // Read inside the action, right after the press, because the focus may move again once the
    // write has ended.
    focus_after_press = QApplication::focusWidget();
  });
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);

  const QByteArray whole = WholeTarget(kind, source_bytes);
  const QByteArray written = ReadWhole(target);
  QCOMPARE(wizard.WritingLog().count("[WARN] User break"), break_lines);
  // The logged size must be the real size of the file, for a broken write as for a whole one, with
  // the end code counted.
  QVERIFY(wizard.WritingLog().endsWith("[INFO] Wrote " + QString::number(written.size()) + " bytes"));
  QVERIFY(form.writePage->doneButton->isEnabled());
  QVERIFY(IsReleased(target));
  if (break_lines == 0) {
    QCOMPARE(written, whole);
    // A press that does not break must not take the focus from Cancel either.
    QCOMPARE(focus_after_press, form.writePage->cancelButton);
  } else {
    // The break is seen after the first block and the target is still closed.
    const int block = kind == SourceKind::Dat ? kSectorUserData : kPlainBlock;
    // A plain source gives 2048 bytes and a DAT 2324, each followed by the end code, so a broken
    // target ends as a whole one does.
    QCOMPARE(written, whole.left(block) + kEndCode);
  }
}

void WizardFlowTest::CloseDuringWriteAsksFirst_data() {
  QTest::addColumn<bool>("stop");
  QTest::newRow("Yes breaks as Cancel does, then closes") << true;
  QTest::newRow("No writes on and stays") << false;
}

// The question is answered by a press on its button, which the write's
// watch over user input must let through.
void WizardFlowTest::CloseDuringWriteAsksFirst() {
  QFETCH(bool, stop);
  Wizard wizard;
  const QByteArray source_bytes = PlainStream({.packs = 200});
  const QString source = wizard.Store("long.mpg", source_bytes);
  const QString target = wizard.PathOf("closing.mpg");
  wizard.Analyse(source, target);
  SeenBox asked;
  bool no_by_default = false;
  DuringWrite(wizard.form, [&] {
    // The answer is arranged before close(), because close() does not return until the question
    // has been dealt with.
    WhenModal<QMessageBox>(
        [&, stop](QMessageBox* box) {
          asked = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
          no_by_default = box->defaultButton() == box->button(QMessageBox::No);
          // Pressed by mouse and not through click(), which would skip the event delivery that the
          // write's watch works on.
          QTest::mouseClick(box->button(stop ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        },
        QStringLiteral("StopWritingQuestion"));
    wizard.form.close();
  });
  QTest::mouseClick(wizard.form.rangePage->writeButton, Qt::LeftButton);

  QVERIFY(asked.shown);
  QCOMPARE(asked.caption, "Splicery v1.03");
  QCOMPARE(asked.text, "The target is still being written.\nStop writing and close?");
  QCOMPARE(asked.icon, QMessageBox::Question);
  QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(no_by_default);
  QCOMPARE(wizard.WritingLog().count("[WARN] User break"), stop ? 1 : 0);
  // Yes leaves the first 2048 bytes and the end code, as Cancel would; No leaves the complete
  // source with its end code.
  QCOMPARE(ReadWhole(target), stop ? source_bytes.left(kPlainBlock) + kEndCode : source_bytes + kEndCode);
  QCOMPARE(wizard.form.isVisible(), !stop);
  QVERIFY(IsReleased(target));
}

void WizardFlowTest::ErrorBoxEndsWithFullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("full stop added") << "'abc' is not a valid integer value"
                                   << "'abc' is not a valid integer value.";
  QTest::newRow("full stop kept") << "Abort."
                                  << "Abort.";
  // Only a full stop counts as an ending, so one is put even behind an exclamation mark; the
  // analysis errors further down expect the same text.
  QTest::newRow("after an exclamation mark") << "[ERROR] Can't read SOURCE file!"
                                             << "[ERROR] Can't read SOURCE file!.";
}

void WizardFlowTest::ErrorBoxEndsWithFullStop() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ErrorBoxText(message), shown);
}

void WizardFlowTest::WriterErrorReturnsToPageTwo_data() {
  QTest::addColumn<int>("mux_rate");
  QTest::addColumn<QString>("start_text");
  QTest::addColumn<QString>("end_text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("end frame not an integer") << 3528 << "0"
                                            << "12a"
                                            << "'12a' is not a valid integer value.";
  // A mux rate this high leaves no whole frame, and a start other than 0
  // divides by the count; an end past the track is the page's to take.
  QTest::newRow("no frames to divide by") << 4000000 << "2"
                                          << "3"
                                          << "Floating point division by zero.";
}

// The writer stops before writing anything; the user lands on page 2 with the
// files open and the texts as they were, and can try again.
void WizardFlowTest::WriterErrorReturnsToPageTwo() {
  QFETCH(int, mux_rate);
  QFETCH(QString, start_text);
  QFETCH(QString, end_text);
  QFETCH(QString, shown);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QByteArray source_bytes = PlainStream({.mux_rate = mux_rate});
  const QString source = wizard.Store("source.mpg", source_bytes);
  const QString target = wizard.PathOf("target.mpg");
  wizard.Analyse(source, target);
  const QString full_range_end = form.rangePage->endFrameEdit->text();
  // As if typed, for NEXT follows what is typed, but with the focus
  // elsewhere, so that only the writer reads the texts.
  for (auto [edit, text] :
       {std::pair(form.rangePage->startFrameEdit, start_text), std::pair(form.rangePage->endFrameEdit, end_text)}) {
    edit->setText(text);
    // setText() does not emit textEdited, the signal that real typing gives, so it is sent by
    // hand.
    emit edit->textEdited(text);
  }

  SeenBox box;
  CloseNextErrorBox(box);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QVERIFY(box.shown);
  QCOMPARE(box.caption, "Splicery v1.03");
  QCOMPARE(box.text, shown);
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QMessageBox::Ok);

  QCOMPARE(wizard.Page(), form.rangePage);
  QCOMPARE(form.rangePage->startFrameEdit->text(), start_text);
  QCOMPARE(form.rangePage->endFrameEdit->text(), end_text);
  QVERIFY(form.sourceHandle);
  QVERIFY(!IsReleased(source));
  QCOMPARE(QFileInfo(target).size(), 0);

  form.rangePage->startFrameEdit->setText("0");
  form.rangePage->endFrameEdit->setText(full_range_end);
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.writePage);
  QCOMPARE(ReadWhole(target), source_bytes + kEndCode);
}

void WizardFlowTest::FatalAnalysisShowsWhyAndReleasesFiles_data() {
  QTest::addColumn<QString>("case_name");
  QTest::addColumn<QString>("shown");
  QTest::newRow("shorter than 3000 bytes") << "short"
                                           << "[ERROR] Can't read SOURCE file!.";
  QTest::newRow("no MPEG headers") << "noise"
                                   << "[ERROR] Not a regular MPEG file. Abort.";
  QTest::newRow("2 GiB or more") << "large"
                                 << "[ERROR] SOURCE file is too large!.";
}

void WizardFlowTest::FatalAnalysisShowsWhyAndReleasesFiles() {
  QFETCH(QString, case_name);
  QFETCH(QString, shown);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString source = wizard.PathOf("bad.mpg");
  // One byte short of the 3000 the analysis asks for, so the limit itself is tested and not just a
  // tiny file.
  if (case_name == "short") WriteWhole(source, PlainStream({}).left(2999));
  // 12000 bytes pass the size check, so what stops the analysis is the missing headers.
  if (case_name == "noise") WriteWhole(source, QByteArray(12000, '\x55'));
  if (case_name == "large") {
    // Sparse: the size is what counts, not the blocks.
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1 << 31 is 2147483648 bytes, exactly 2 GiB, the lowest size this row stands for; qint64 is
    // needed because an int cannot hold it.
    QVERIFY(file.resize(qint64(1) << 31));
  }
  const QString target = wizard.PathOf("target.mpg");

  SeenBox box;
  CloseNextErrorBox(box);
  wizard.Analyse(source, target);
  QVERIFY(box.shown);
  QCOMPARE(box.text, shown);
  QCOMPARE(wizard.Page(), form.sourcePage);
  QVERIFY(!form.sourceHandle);
  QVERIFY(!form.targetHandle.IsOpen());
  QVERIFY(IsReleased(source));
  // NEXT may have made the target before the analysis failed; it was not there before, so it must
  // be gone again.
  QVERIFY(!QFile::exists(target));
}

void WizardFlowTest::FloatingPointErrorInAnalysisReleasesFiles() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  // A mux rate of 0 gets past the header check and then fails in the arithmetic, so this error
  // takes another way out than the refusals above.
  const QString source = wizard.Store("still.mpg", PlainStream({.mux_rate = 0}));
  const QString target = wizard.PathOf("target.mpg");

  SeenBox box;
  CloseNextErrorBox(box);
  wizard.Analyse(source, target);
  QCOMPARE(box.text, "Floating point division by zero.");
  QCOMPARE(wizard.Page(), form.sourcePage);
  QVERIFY(!form.sourceHandle);
  QVERIFY(!form.targetHandle.IsOpen());
  QVERIFY(IsReleased(source));
  QVERIFY(!QFile::exists(target));

  // Released, so a good source goes through on the next try.
  const QString good = wizard.Store("good.mpg", PlainStream({}));
  wizard.Analyse(good, target);
  QCOMPARE(wizard.Page(), form.rangePage);
}

void WizardFlowTest::RenderEachPage() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  // A Traditional Chinese name shows whether the path edits' font renders it.
  const QString source = wizard.Store("影片.DAT", DatFile({.packs = 120}));
  const QString target = wizard.PathOf("剪輯.MPG");
  wizard.Choose(source, target);
  const QString folder = QStringLiteral(SPLICERY_RENDER_DIR);
  // The test checks that the pictures are saved, not how they look. save() returns false if the
  // folder is not there, so SPLICERY_RENDER_DIR must name an existing one.
  QVERIFY(form.grab().save(folder + "/wizard_page1.png"));
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QVERIFY(form.grab().save(folder + "/wizard_page2.png"));
  // Esc breaks the write at its first look at the input, so the picture of page 3 shows a stopped
  // write with its warning in the log.
  DuringWrite(form, [&] { QTest::keyClick(form.windowHandle(), Qt::Key_Escape); });
  QTest::mouseClick(form.rangePage->writeButton, Qt::LeftButton);
  QVERIFY(form.grab().save(folder + "/wizard_page3.png"));
}

// The suite is run under its source file's stem, wizard_flow_test, and needs kWidgets because it
// builds real windows, which require a QApplication.
SPLICERY_TEST_SUITE(WizardFlowTest, kWidgets)
#include "wizard_flow_test.moc"
