// The engine's services on a terminal: log lines on standard output, a
// progress bar on a terminal's standard error, and Ctrl-C as the break.
#pragma once

#include <string>

#include "bytes/engine_host.h"

namespace splicery {

class ConsoleHost : public EngineHost {
 public:
  ConsoleHost();
  ~ConsoleHost() override;

  void AppendLogLine(LogKind log, const std::string& line) override;
  void SetProgress(int percent) override;
  void FocusBreakControl() override;
  int TakeBreakRequests() override;

 private:
  void ClearProgressBar();

  bool shows_progress_;
  int shown_percent_ = -1;
};

}  // namespace splicery
