#include "util/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// File names are case-sensitive here, so each pattern comes in both cases.
QString SourceNameFilter() {
  return QStringLiteral(
      "MPEG Files and Video CD Images (*.DAT *.MPG *.MPEG *.CUE *.TOC *.dat *.mpg *.mpeg *.cue "
      "*.toc);;Video CD Images (*.CUE *.TOC *.cue *.toc);;All Files (*)");
}

FileDialog::FileDialog(Purpose purpose, const QString& name_filter, QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog, the same on every desktop and reachable from tests.
  setOption(QFileDialog::DontUseNativeDialog);
  setNameFilter(name_filter);
  if (purpose == Purpose::Open) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
  } else {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
  }
}

bool FileDialog::Execute(const QString& suggestion) {
  const QString shown = file_name_.isEmpty() ? suggestion : file_name_;
  if (!shown.isEmpty()) selectFile(shown);
  if (exec() != QDialog::Accepted) return false;
  const QStringList chosen = selectedFiles();
  if (chosen.isEmpty()) return false;
  file_name_ = chosen.first();
  return true;
}

void FileDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (acceptMode() == QFileDialog::AcceptSave && !chosen.isEmpty() && !ConfirmSaveChoice(chosen.first())) return;
  // Qt's own checks follow: an open needs an existing file, a save over an
  // existing file asks first.
  QFileDialog::accept();
}

// A target goes only into a folder that exists. A new file needs no
// question: only replacing one does, which Qt asks.
bool FileDialog::ConfirmSaveChoice(const QString& chosen) {
  const QFileInfo target(chosen);
  if (target.isDir()) return true;
  if (!target.dir().exists()) {
    QMessageBox::warning(this, windowTitle(),
                         tr("%1\nThe path does not exist.\nCheck that the path is correct.").arg(target.path()));
    return false;
  }
  return true;
}
