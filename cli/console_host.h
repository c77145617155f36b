// The engine's services on a terminal: log lines on standard output (error
// lines on standard error too), a progress bar on a terminal's standard
// error, and Ctrl-C as the break.
#pragma once

#include <string>

#include "bytes/engine_host.h"

namespace splicery {

// A log line on standard output, where scripts read the log; an error line
// goes to standard error too, where a caller looks for why a command failed.
void PrintLogLine(const std::string& line);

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
