// The engine's services on a terminal: log lines on standard output, the
// frame texts from the command line, a progress bar on a terminal's standard
// error, and Ctrl-C as the break.
#pragma once

#include <string>

#include "engine_host.h"

namespace splicery {

class ConsoleHost : public EngineHost {
 public:
  explicit ConsoleHost(std::string target_name);
  ~ConsoleHost() override;

  // The start and end frame texts the writer reads.
  void SetFrameTexts(std::string start_text, std::string end_text);

  void AppendLogLine(LogKind log, const std::string& line) override;
  std::string StartFrameText() override { return start_text_; }
  std::string EndFrameText() override { return end_text_; }
  std::string TargetFileName() override { return target_name_; }
  void SetProgress(int percent) override;
  void FocusBreakControl() override;
  int TakeBreakRequests() override;

 private:
  void ClearProgressBar();

  std::string start_text_;
  std::string end_text_;
  std::string target_name_;
  bool shows_progress_;
  int shown_percent_ = -1;
};

}  // namespace splicery
