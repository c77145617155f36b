/*
 * Passes the engine's log lines and progress to the window's widgets and its break requests back.
 * A percentage waits in pending_percent_ until break_watch_ reports delivery due or ShowProgress
 * is called otherwise, so later values can replace it unpainted.
 */
#include "jobs/window_engine_host.h"

#include <QPlainTextEdit>
#include <QProgressBar>

void WindowEngineHost::AppendLogLine(splicery::LogKind log, const std::string& line) {
  ShowProgress();
  last_line_ = QString::fromStdString(line);
  QPlainTextEdit* memo = log == splicery::LogKind::Analysis ? widgets_.analysis_log : widgets_.writing_log;
  memo->appendPlainText(last_line_);
}

void WindowEngineHost::SetProgress(int percent) {
  pending_percent_ = percent;
  if (break_watch_.DeliveryDue()) ShowProgress();
}

void WindowEngineHost::ShowProgress() {
  // A value the bar already shows is not set again.
  if (pending_percent_ && widgets_.progress->value() != *pending_percent_)
    widgets_.progress->setValue(*pending_percent_);
  pending_percent_.reset();
}

void WindowEngineHost::FocusBreakControl() {
  widgets_.break_control->setFocus(Qt::OtherFocusReason);
  break_watch_.Begin(widgets_.break_control);
}

int WindowEngineHost::TakeBreakRequests() { return break_watch_.TakePresses(); }
