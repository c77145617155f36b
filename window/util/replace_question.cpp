/*
 * Puts a modal Yes/No question about replacing a file and returns the answer as a bool.
 */
#include "util/replace_question.h"

#include <QMessageBox>

bool AskToReplace(QWidget* parent, const QString& path) {
  // `parent` must not be null, as its title becomes the caption.
  QMessageBox question(QMessageBox::Warning, parent->windowTitle(),
                       QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                       QMessageBox::Yes | QMessageBox::No, parent);
  question.setObjectName(QStringLiteral("ReplaceTargetQuestion"));
  question.setDefaultButton(QMessageBox::No);
  // Escape counts as No.
  question.setEscapeButton(QMessageBox::No);
  return question.exec() == QMessageBox::Yes;
}
