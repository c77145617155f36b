/*
 * Passes the engine's calls on to the window's widgets. FocusBreakControl starts the watch on the
 * break control, and TakeBreakRequests then takes the presses from it.
 */
#include "window_engine_host.h"

#include <QPlainTextEdit>
#include <QProgressBar>

void WindowEngineHost::AppendLogLine(splicery::LogKind log, const std::string& line) {
  last_line_ = QString::fromStdString(line);
  // Any kind other than Analysis goes to the writing log.
  QPlainTextEdit* memo = log == splicery::LogKind::Analysis ? widgets_.analysis_log : widgets_.writing_log;
  memo->appendPlainText(last_line_);
}

void WindowEngineHost::SetProgress(int percent) {
  if (widgets_.progress->value() != percent) widgets_.progress->setValue(percent);
}

void WindowEngineHost::FocusBreakControl() {
  widgets_.break_control->setFocus(Qt::OtherFocusReason);
  break_watch_.Begin(widgets_.break_control);
}

int WindowEngineHost::TakeBreakRequests() { return break_watch_.TakePresses(); }
