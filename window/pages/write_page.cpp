/*
 * Switches page 3 between a running write and an ended one. ShowWriting clears what an earlier
 * write left and offers Cancel; ShowWritten sets the heading from the status and offers Done
 * instead, so one of the two buttons is enabled at a time.
 */
#include "pages/write_page.h"

#include <QStyle>

WritePage::WritePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  cancelButton->setShortcut(Qt::Key_Escape);
  cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  doneButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  writing_heading_ = writingLabel->text();
}

void WritePage::ShowWriting() {
  writingLabel->setText(writing_heading_);
  writeProgress->setValue(writeProgress->minimum());
  writingLog->clear();
  // repaint() draws at once instead of waiting for the event loop, so the cleared page shows
  // before this returns.
  window()->repaint();
  cancelButton->setEnabled(true);
  doneButton->setEnabled(false);
}

void WritePage::ShowWritten(splicery::EngineStatus status) {
  if (status == splicery::EngineStatus::Completed) {
    writingLabel->setText(QStringLiteral("New MPEG file written"));
    writeProgress->setValue(writeProgress->maximum());
  } else if (status == splicery::EngineStatus::UserBreak) {
    writingLabel->setText(QStringLiteral("Writing stopped: the log below says what was written"));
  } else {
    writingLabel->setText(QStringLiteral("Writing failed: the log below says why"));
  }
  cancelButton->setEnabled(false);
  doneButton->setEnabled(true);
}
