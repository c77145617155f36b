// A file dropped on page 1, or named on the command line, becomes the source
// as if chosen in the open dialog: NEXT then opens that file.
#include <QDir>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QtTest>

#include "pages/source_choice.h"
#include "test_suites.h"
#include "util/application_identity.h"
#include "wizard_test_support.h"

namespace {

// Enter, move and drop, as a drag from a file manager delivers them; true
// when the window took the drop.
bool DropOn(QWidget* target, const QList<QUrl>& urls, Qt::DropActions offered) {
  // The events keep a pointer to this data and don't own it, so it has to outlive all three.
  // sendEvent returns after the event is handled, which makes a local object enough.
  QMimeData data;
  data.setUrls(urls);
  const QPoint centre = target->rect().center();
  QDragEnterEvent enter(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
  // The enter has to go first: QApplication offers it to the target and then to its parents, and
  // passes the later move and drop to the widget that accepted it. So a drop on an edit can be
  // taken by the page around it.
  QApplication::sendEvent(target, &enter);
  // A drag refused on entry brings no drop, so nothing more is sent.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(centre), offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // The user's file is only read: a drop taken as a move would delete it.
  return move.isAccepted() && drop.isAccepted() && drop.dropAction() != Qt::MoveAction;
}

}  // namespace

// Each row gets a new Wizard, so no source is left over from the row before. A source counts as
// taken when the Source edit and the open dialog both name it, since the edit alone would not show
// what the dialog holds.
class SourceDropTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this once before the other slots, so the application has its name before the first
  // window is built.
  void initTestCase() { NameApplication(*qApp); }

  void DropFillsSource_data();
  void DropFillsSource();
  void DroppedSourceIsTheOneNextOpens();
  void NamedSourceIsTakenAsADrop_data();
  void NamedSourceIsTakenAsADrop();
};

void SourceDropTest::DropFillsSource_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("dragged");
  QTest::addColumn<int>("offered");
  QTest::addColumn<bool>("taken");
  // Held as an int because the table column is one; the test turns it back into Qt::DropActions.
  const int copy_or_move = Qt::CopyAction | Qt::MoveAction;
  QTest::newRow("file on the page") << "sourcePage"
                                    << "sourcePage"
                                    << "file" << copy_or_move << true;
  QTest::newRow("file on the Source edit") << "sourcePage"
                                           << "sourceEdit"
                                           << "file" << copy_or_move << true;
  QTest::newRow("file on the Target edit") << "sourcePage"
                                           << "targetEdit"
                                           << "file" << copy_or_move << true;
  QTest::newRow("file on the log") << "sourcePage"
                                   << "aboutText"
                                   << "file" << copy_or_move << true;
  // With neither copy nor move on offer the drop is still taken, as a link leaves the file where
  // it is.
  QTest::newRow("file offered as a link") << "sourcePage"
                                          << "sourceEdit"
                                          << "file" << int(Qt::LinkAction) << true;
  // Refused, since the one action left to agree to would have the file manager delete the user's
  // file.
  QTest::newRow("file offered only as a move") << "sourcePage"
                                               << "sourcePage"
                                               << "file" << int(Qt::MoveAction) << false;
  QTest::newRow("folder") << "sourcePage"
                          << "sourceEdit"
                          << "folder" << copy_or_move << false;
  // There is room for one source, so two files are refused together and the first isn't picked.
  QTest::newRow("two files") << "sourcePage"
                             << "sourcePage"
                             << "two files" << copy_or_move << false;
  QTest::newRow("remote address") << "sourcePage"
                                  << "sourceEdit"
                                  << "remote" << copy_or_move << false;
  // Page 2 takes no drops: the source is chosen on page 1, and the Source edit there has to stay
  // empty.
  QTest::newRow("file on page 2's log") << "rangePage"
                                        << "analysisLog"
                                        << "file" << copy_or_move << false;
}

void SourceDropTest::DropFillsSource() {
  QFETCH(QString, page);
  QFETCH(QString, target);
  QFETCH(QString, dragged);
  QFETCH(int, offered);
  QFETCH(bool, taken);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString file = wizard.Store("dropped.dat", DatFile({}));
  const QString other = wizard.Store("other.dat", DatFile({}));
  QList<QUrl> urls;
  if (dragged == "file") urls = {QUrl::fromLocalFile(file)};
  if (dragged == "folder") urls = {QUrl::fromLocalFile(wizard.folder.path())};
  if (dragged == "two files") urls = {QUrl::fromLocalFile(file), QUrl::fromLocalFile(other)};
  if (dragged == "remote") urls = {QUrl(QStringLiteral("https://localhost/dropped.dat"))};
  // Typed before the drop for two reasons: a drop on the Target edit must not add to or replace
  // this text, and with a target in place NEXT depends on the source alone.
  QTest::keyClicks(form.sourcePage->targetEdit, "typed.mpg");
  wizard.ShowPage(form.findChild<QWidget*>(page));
  QWidget* receiver = form.findChild<QWidget*>(target);
  // A drop on a log lands on the part that shows the text.
  if (auto* log = qobject_cast<QPlainTextEdit*>(receiver)) receiver = log->viewport();

  // A refused drop has to leave no trace, so the checks below expect empty names and NEXT disabled
  // in that case.
  QCOMPARE(DropOn(receiver, urls, Qt::DropActions(offered)), taken);
  QCOMPARE(form.sourcePage->sourceEdit->text(), taken ? file : QString());
  QCOMPARE(form.sourcePage->openDialog->FileName(), taken ? file : QString());
  QCOMPARE(form.sourcePage->targetEdit->text(), "typed.mpg");
  QCOMPARE(form.sourcePage->nextButton->isEnabled(), taken);
}

// The dropped file replaces the one chosen in the dialog before.
void SourceDropTest::DroppedSourceIsTheOneNextOpens() {
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString chosen = wizard.Store("chosen.dat", DatFile({.packs = 40}));
  // The two files differ in format and size, so the analysis log tells which of them NEXT opened.
  const QByteArray dropped_bytes = PlainStream({.packs = 30});
  const QString dropped = wizard.Store("dropped.mpg", dropped_bytes);
  wizard.Choose(chosen, wizard.PathOf("target.mpg"));

  QVERIFY(DropOn(form.sourcePage->sourceEdit, {QUrl::fromLocalFile(dropped)}, Qt::CopyAction));
  QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  QCOMPARE(wizard.Page(), form.rangePage);
  QVERIFY(wizard.AnalysisLog().startsWith("[INFO] File size: " + QString::number(dropped_bytes.size()) + " bytes"));
  // The log line is matched letter for letter. It would not appear if NEXT had opened the DAT file
  // chosen first.
  QVERIFY(wizard.AnalysisLog().contains("[INFO] SOURCE fle is not DAT format"));

  // The dialog opens on the dropped file the next time.
  QTest::mouseClick(form.rangePage->previousButton, Qt::LeftButton);
  QString shown_in_dialog;
  // Set up before the click, because the click doesn't return until the modal dialog is closed.
  // The callback notes the selected file and closes the dialog by rejecting it, so the choice
  // stays as it was. value(0) gives an empty string when nothing is selected.
  WhenModal<QFileDialog>([&shown_in_dialog](QFileDialog* dialog) {
    shown_in_dialog = dialog->selectedFiles().value(0);
    dialog->reject();
  });
  QTest::mouseClick(form.sourcePage->sourceBrowseButton, Qt::LeftButton);
  QCOMPARE(shown_in_dialog, dropped);
}

void SourceDropTest::NamedSourceIsTakenAsADrop_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("taken");
  // %folder stands for the temporary folder, whose path isn't known until the test has built its
  // Wizard.
  QTest::newRow("absolute path") << "%folder/named.dat" << true;
  // Found from the current folder, yet the edit and the dialog are expected to show the full path.
  QTest::newRow("relative path") << "named.dat" << true;
  QTest::newRow("missing file") << "%folder/missing.dat" << false;
  QTest::newRow("folder") << "%folder" << false;
}

// What a file manager's "Open with" passes on the command line.
void SourceDropTest::NamedSourceIsTakenAsADrop() {
  QFETCH(QString, name);
  QFETCH(bool, taken);
  Wizard wizard;
  MainWindow& form = wizard.form;
  const QString file = wizard.Store("named.dat", DatFile({}));
  // The current folder belongs to the whole process. It is put back before the checks, since a
  // failed QCOMPARE leaves the function at once and later tests would then run in a folder that is
  // removed with the Wizard.
  const QString working_folder = QDir::currentPath();
  QVERIFY(QDir::setCurrent(wizard.folder.path()));
  const bool chosen = ChooseSource(*form.sourcePage, QString(name).replace("%folder", wizard.folder.path()));
  QVERIFY(QDir::setCurrent(working_folder));
  QCOMPARE(chosen, taken);
  QCOMPARE(form.sourcePage->sourceEdit->text(), taken ? file : QString());
  QCOMPARE(form.sourcePage->openDialog->FileName(), taken ? file : QString());
}

SPLICERY_TEST_SUITE(SourceDropTest, kWidgets)
#include "source_drop_test.moc"
