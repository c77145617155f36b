// A step of a longer run, as the host sees it: everything is handed on, and
// the step's progress of 0 to 99 becomes its slice of the host's.
#pragma once

#include <cstddef>
#include <string>

#include "bytes/engine_host.h"

namespace splicery {

class ProgressSlice : public EngineHost {
 public:
  // The host's progress from `from` to `to` (percent).
  ProgressSlice(EngineHost& host, int from, int to) : host_(host), from_(from), to_(to) {}
  // Step `step` of `steps` equal ones.
  ProgressSlice(EngineHost& host, std::size_t step, std::size_t steps)
      : ProgressSlice(host, PercentOf(step, steps), PercentOf(step + 1, steps)) {}

  void AppendLogLine(LogKind log, const std::string& line) override { host_.AppendLogLine(log, line); }
  void SetProgress(int percent) override { host_.SetProgress(from_ + percent * (to_ - from_) / 100); }
  void FocusBreakControl() override { host_.FocusBreakControl(); }
  int TakeBreakRequests() override { return host_.TakeBreakRequests(); }

  // `done` of `steps` equal steps of the slice are done.
  void SetStepsDone(std::size_t done, std::size_t steps) { SetProgress(PercentOf(done, steps)); }

 private:
  static int PercentOf(std::size_t done, std::size_t steps) {
    return steps == 0 ? 0 : static_cast<int>(done * 100 / steps);
  }

  EngineHost& host_;
  int from_;
  int to_;
};

}  // namespace splicery
