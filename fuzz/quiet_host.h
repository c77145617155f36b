// An engine host for fuzzing: fixed frame texts, no break, and only the last
// line of the writing log kept (the byte count the writer reports).
#pragma once

#include <string>
#include <utility>

#include "engine_host.h"

namespace splicery::fuzz {

class QuietHost : public EngineHost {
 public:
  QuietHost(std::string start_text, std::string end_text)
      : start_text_(std::move(start_text)), end_text_(std::move(end_text)) {}

  void AppendLogLine(LogKind log, const std::string& line) override {
    if (log == LogKind::Writing) last_writing_line_ = line;
  }
  std::string StartFrameText() override { return start_text_; }
  std::string EndFrameText() override { return end_text_; }
  std::string TargetFileName() override { return "target.mpg"; }
  void SetProgress(int) override {}
  void FocusBreakControl() override {}
  int TakeBreakRequests() override { return 0; }

  const std::string& LastWritingLine() const { return last_writing_line_; }

 private:
  std::string start_text_;
  std::string end_text_;
  std::string last_writing_line_;
};

}  // namespace splicery::fuzz
