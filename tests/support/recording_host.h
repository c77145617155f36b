// An engine host for tests: keeps the log lines and progress values, and
// answers with the break presses it is given.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "bytes/engine_host.h"

namespace splicery {

class RecordingHost : public EngineHost {
 public:
  std::vector<std::string> analysis_log;
  std::vector<std::string> writing_log;
  std::vector<int> progress;
  bool focused = false;
  // Break presses to report at successive polls; polls beyond the list report none.
  std::deque<int> breaks_per_poll;
  int polls = 0;

  void AppendLogLine(LogKind log, const std::string& line) override {
    (log == LogKind::Analysis ? analysis_log : writing_log).push_back(line);
  }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void FocusBreakControl() override { focused = true; }
  int TakeBreakRequests() override {
    ++polls;
    if (breaks_per_poll.empty()) return 0;
    const int presses = breaks_per_poll.front();
    breaks_per_poll.pop_front();
    return presses;
  }
};

}  // namespace splicery
