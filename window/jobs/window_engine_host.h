// The window's services for the stream engine: the two logs, the progress
// bar and the break control.
#pragma once

#include <QString>
#include <optional>

#include "bytes/engine_host.h"
#include "jobs/break_watch.h"

class QPlainTextEdit;
class QProgressBar;

struct EngineFacingWidgets {
  QPlainTextEdit* analysis_log;
  QPlainTextEdit* writing_log;
  QProgressBar* progress;
  QWidget* break_control;
};

class WindowEngineHost : public splicery::EngineHost {
 public:
  explicit WindowEngineHost(const EngineFacingWidgets& widgets) : widgets_(widgets) {}

  void AppendLogLine(splicery::LogKind log, const std::string& line) override;
  void SetProgress(int percent) override;
  void FocusBreakControl() override;
  int TakeBreakRequests() override;
  // A break asked for other than on the break control, as Cancel's press.
  void RequestBreak() { break_watch_.AddPress(); }

  // The line an operation logged last, which says why a fatal one stopped.
  QString LastLine() const { return last_line_; }

  // A progress bar paints itself at once on every change, which would cost a
  // large copy more than the copy; it follows the latest value when the
  // window gets to paint anyway, before every log line, and when this is
  // called at an operation's end.
  void ShowProgress();

 private:
  EngineFacingWidgets widgets_;
  BreakWatch break_watch_;
  QString last_line_;
  std::optional<int> pending_percent_;
};
