// An engine host for steps whose output is not the engine's log (a listing,
// a preview, a search for a picture): the lines are kept, and the last one
// says why a step failed; no progress, no break.
#pragma once

#include <string>

#include "bytes/engine_host.h"

namespace splicery {

class QuietHost : public EngineHost {
 public:
  void AppendLogLine(LogKind, const std::string& line) override { last_line_ = line; }
  void SetProgress(int) override {}
  void FocusBreakControl() override {}
  int TakeBreakRequests() override { return 0; }

  const std::string& LastLine() const { return last_line_; }

 private:
  std::string last_line_;
};

}  // namespace splicery
