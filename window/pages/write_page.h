// Page 3: the write's progress and log, Cancel while it runs, Done after.
#pragma once

#include <QWidget>

#include "bytes/engine_status.h"
#include "ui_write_page.h"

class WritePage : public QWidget, public Ui::WritePage {
  Q_OBJECT

 public:
  explicit WritePage(QWidget* parent = nullptr);

  // Cancel takes the user's break while the writer runs; Done waits for its end.
  void ShowWriting();
  // The heading says how the write ended; the bar stays where a write that
  // stopped or failed left it, and is full for one that is done.
  void ShowWritten(splicery::EngineStatus status);

 private:
  QString writing_heading_;
};
