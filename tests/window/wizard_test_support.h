// A shown and active wizard window over files in a temporary folder.
#pragma once

#include <sys/file.h>

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include "disc/source_choice.h"
#include "main_window/main_window.h"
#include "modal_driver.h"
#include "mpeg_fixture.h"

class Wizard {
 public:
  Wizard() {
    form.show();
    Activate();
  }

  // As the desktop does when a dialog has gone.
  void Activate() {
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) qWarning("the wizard window did not become active");
  }

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  QString Store(const QString& name, const QByteArray& bytes) const {
    WriteWhole(PathOf(name), bytes);
    return PathOf(name);
  }

  void Choose(const QString& source, const QString& target) {
    ChooseThroughDialog(form.sourcePage->sourceBrowseButton, source);
    ChooseThroughDialog(form.sourcePage->targetBrowseButton, target);
    Activate();
  }

  // Page 1 to page 2 with freshly chosen files.
  void Analyse(const QString& source, const QString& target) {
    Choose(source, target);
    QTest::mouseClick(form.sourcePage->nextButton, Qt::LeftButton);
  }

  QWidget* Page() const { return form.pages->currentWidget(); }

  // Straight to a page, as for a look at its controls: without the page's
  // show handler, so page 2 needs no analysed source, but its frame edits
  // then hold no frames for their exit handlers.
  void ShowPage(QWidget* page) {
    const QSignalBlocker quiet(form.pages);
    form.pages->setCurrentWidget(page);
  }

  QString AnalysisLog() const { return form.rangePage->analysisLog->toPlainText(); }
  QString WritingLog() const { return form.writePage->writingLog->toPlainText(); }

  QTemporaryDir folder;
  MainWindow form;
};

// Page `page` (1 to 3) over a plain stream, reached the way a user reaches
// it, so that leaving page 2's frame edits finds texts their exit handlers take.
inline QWidget* OpenPage(Wizard& wizard, int page) {
  const QString source = wizard.Store("source.mpg", PlainStream({}));
  wizard.Choose(source, wizard.PathOf("target.mpg"));
  if (page >= 2) QTest::mouseClick(wizard.form.sourcePage->nextButton, Qt::LeftButton);
  if (page == 3) QTest::mouseClick(wizard.form.rangePage->writeButton, Qt::LeftButton);
  return wizard.Page();
}

// Types over an edit's text, the focus staying in it.
inline void TypeOver(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

// Types over an edit's text and leaves the edit with Tab.
inline void TypeAndLeave(QLineEdit* edit, const QString& text) {
  TypeOver(edit, text);
  QTest::keyClick(edit, Qt::Key_Tab);
}

// The whole of the file at `path` as a segment's source.
inline splicery::SourceChoice ChoiceOf(const QString& path) {
  return {QFile::encodeName(path).toStdString(), std::nullopt};
}

// How long a suite waits for the index in the background: generous, the index
// reads the whole source on a busy test machine.
inline constexpr int kIndexWait = 30000;

// True when the file can be held alone, i.e. the window holds it no longer:
// a source is shared with readers, so only a hold of one's own tells.
inline bool IsReleased(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

// For suites on the faithful cut: the windows they open from now on have
// "Exact cut" unchecked, which a new user's window has checked.
inline void ChooseFaithfulCutForNewWindows() { QSettings().setValue(QStringLiteral("ExactCut"), false); }

// A file of the corpus the corpus tests make.
inline QString CorpusFile(const QString& name) { return QStringLiteral(SPLICERY_CORPUS_DIR "/") + name; }
