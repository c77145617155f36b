// What the engine tells its front end while it works, and the one thing it
// asks: its log lines, the progress of a copy and the user's break.
#pragma once

#include <string>

namespace splicery {

enum class LogKind { Analysis, Writing };

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  virtual void AppendLogLine(LogKind log, const std::string& line) = 0;
  // Percent of the copy done, 0 to 99; called before every block, so a front
  // end that redraws should do so only when the value changes.
  virtual void SetProgress(int percent) = 0;
  // Called once before the copy starts: the break control takes the focus.
  virtual void FocusBreakControl() = 0;
  // Called between blocks: how many break presses (key presses, left or right
  // mouse presses on the break control) arrived since the last call.
  virtual int TakeBreakRequests() = 0;
};

}  // namespace splicery
