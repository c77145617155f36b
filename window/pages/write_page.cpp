#include "pages/write_page.h"

#include <QStyle>

WritePage::WritePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  cancelButton->setShortcut(Qt::Key_Escape);
  cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  doneButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
}

void WritePage::ShowWriting() {
  writingLog->clear();
  window()->repaint();
  cancelButton->setEnabled(true);
  doneButton->setEnabled(false);
}

void WritePage::ShowWritten() {
  cancelButton->setEnabled(false);
  doneButton->setEnabled(true);
}
