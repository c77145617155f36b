#include "console_host.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace splicery {

namespace {

std::atomic<int> pending_breaks{0};

void CountBreak(int) { pending_breaks.fetch_add(1, std::memory_order_relaxed); }

constexpr int kBarWidth = 40;

}  // namespace

void PrintLogLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  if (line.starts_with("[ERROR]")) std::fprintf(stderr, "%s\n", line.c_str());
}

ConsoleHost::ConsoleHost() : shows_progress_(::isatty(STDERR_FILENO) == 1) {}

ConsoleHost::~ConsoleHost() {
  ClearProgressBar();
  std::signal(SIGINT, SIG_DFL);
}

void ConsoleHost::AppendLogLine(LogKind, const std::string& line) {
  ClearProgressBar();
  PrintLogLine(line);
}

void ConsoleHost::SetProgress(int percent) {
  if (!shows_progress_ || percent == shown_percent_) return;
  shown_percent_ = percent;
  const int filled = percent * kBarWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBarWidth - filled, ' ').c_str(),
               percent);
  std::fflush(stderr);
}

void ConsoleHost::ClearProgressBar() {
  if (shown_percent_ < 0) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 8, "");
  std::fflush(stderr);
  shown_percent_ = -1;
}

// From here on Ctrl-C asks the copy to stop instead of ending the program.
void ConsoleHost::FocusBreakControl() {
  pending_breaks.store(0);
  std::signal(SIGINT, CountBreak);
}

// Asked at every block of a copy: a plain load costs less than the exchange,
// which is only needed when there is something to take.
int ConsoleHost::TakeBreakRequests() {
  if (pending_breaks.load(std::memory_order_relaxed) == 0) return 0;
  return pending_breaks.exchange(0, std::memory_order_relaxed);
}

}  // namespace splicery
