// Page 3: the write's progress and log, Cancel while it runs, Done after.
#pragma once

#include <QWidget>

#include "ui_write_page.h"

class WritePage : public QWidget, public Ui::WritePage {
  Q_OBJECT

 public:
  explicit WritePage(QWidget* parent = nullptr);

  // Cancel takes the user's break while the writer runs; Done waits for its end.
  void ShowWriting();
  void ShowWritten();
};
