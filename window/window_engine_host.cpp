#include "window_engine_host.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "file_dialog.h"

void WindowEngineHost::AppendLogLine(splicery::LogKind log, const std::string& line) {
  last_line_ = QString::fromStdString(line);
  QPlainTextEdit* memo = log == splicery::LogKind::Analysis ? widgets_.analysis_log : widgets_.writing_log;
  memo->appendPlainText(last_line_);
}

std::string WindowEngineHost::StartFrameText() { return widgets_.start_frame->text().toStdString(); }

std::string WindowEngineHost::EndFrameText() { return widgets_.end_frame->text().toStdString(); }

std::string WindowEngineHost::TargetFileName() {
  return QFile::encodeName(widgets_.target_dialog->FileName()).toStdString();
}

void WindowEngineHost::SetProgress(int percent) {
  if (widgets_.progress->value() != percent) widgets_.progress->setValue(percent);
}

void WindowEngineHost::FocusBreakControl() {
  widgets_.break_control->setFocus(Qt::OtherFocusReason);
  break_watch_.Begin(widgets_.break_control);
}

int WindowEngineHost::TakeBreakRequests() { return break_watch_.TakePresses(); }
