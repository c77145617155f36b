/*
 * Puts a modal Yes/No question and returns the answer; it stops nothing itself, so the caller must
 * act on true.
 */
#include "util/stop_writing_question.h"

#include <QMessageBox>

bool AskToStopWriting(QWidget* parent) {
  QMessageBox question(QMessageBox::Question, parent->windowTitle(),
                       QStringLiteral("The target is still being written.\nStop writing and close?"),
                       QMessageBox::Yes | QMessageBox::No, parent);
  question.setObjectName(QStringLiteral("StopWritingQuestion"));
  question.setDefaultButton(QMessageBox::No);
  // Escape counts as No.
  question.setEscapeButton(QMessageBox::No);
  return question.exec() == QMessageBox::Yes;
}
