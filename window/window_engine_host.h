// The window's services for the stream engine: the two logs, the frame
// texts, the target's name, the progress bar and the break control.
#pragma once

#include <QString>

#include "break_watch.h"
#include "engine_host.h"

class FileDialog;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

struct EngineFacingWidgets {
  QPlainTextEdit* analysis_log;
  QPlainTextEdit* writing_log;
  QLineEdit* start_frame;
  QLineEdit* end_frame;
  FileDialog* target_dialog;
  QProgressBar* progress;
  QWidget* break_control;
};

class WindowEngineHost : public splicery::EngineHost {
 public:
  explicit WindowEngineHost(const EngineFacingWidgets& widgets) : widgets_(widgets) {}

  void AppendLogLine(splicery::LogKind log, const std::string& line) override;
  std::string StartFrameText() override;
  std::string EndFrameText() override;
  std::string TargetFileName() override;
  void SetProgress(int percent) override;
  void FocusBreakControl() override;
  int TakeBreakRequests() override;

  // The line an operation logged last, which says why a fatal one stopped.
  QString LastLine() const { return last_line_; }

 private:
  EngineFacingWidgets widgets_;
  BreakWatch break_watch_;
  QString last_line_;
};
