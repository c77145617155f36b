/*
 * Runs the join on a worker thread with a RelayHost standing in for the window's engine host. Log
 * lines, progress and focus calls are queued to the join object's thread, while presses of the
 * break control travel back through the atomic breaks_. The outcome takes the same queue and so
 * arrives last.
 */
#include "jobs/background_join.h"

#include <exception>

// The engine host of the join's thread: everything but the breaks is handed
// to the window's thread, in the order the join said it.
class BackgroundJoin::RelayHost : public splicery::EngineHost {
 public:
  explicit RelayHost(BackgroundJoin& join) : join_(join) {}

  void AppendLogLine(splicery::LogKind log, const std::string& line) override {
    Relay([log, line](splicery::EngineHost& host) { host.AppendLogLine(log, line); });
  }
  void SetProgress(int percent) override {
    if (percent == shown_percent_) return;
    shown_percent_ = percent;
    Relay([percent](splicery::EngineHost& host) { host.SetProgress(percent); });
  }
  void FocusBreakControl() override {
    Relay([](splicery::EngineHost& host) { host.FocusBreakControl(); });
  }
  // Reading and clearing in one step loses no press made meanwhile; it counts at the next poll.
  int TakeBreakRequests() override { return join_.breaks_.exchange(0); }

 private:
  template <typename Call>
  void Relay(Call call) {
    // The call is copied into the queue with its arguments, since the worker moves on without
    // waiting.
    QMetaObject::invokeMethod(
        &join_, [&join = join_, call] { call(join.window_host_); }, Qt::QueuedConnection);
  }

  BackgroundJoin& join_;
  int shown_percent_ = -1;
};

BackgroundJoin::~BackgroundJoin() {
  if (!thread_.joinable()) return;
  Break();
  thread_.join();
}

void BackgroundJoin::Start(splicery::EditList list, std::string target_path, splicery::JoinOptions options) {
  // Presses left over from an earlier join must not break this one.
  breaks_ = 0;
  thread_ = std::thread([this, list = std::move(list), target_path = std::move(target_path), options] {
    RelayHost host(*this);
    JoinOutcome outcome;
    try {
      outcome.status = splicery::WriteJoin(list, target_path, options, host);
    } catch (const std::exception& error) {
      outcome.failure = QString::fromUtf8(error.what());
    }
    // Delivered after every line the join logged.
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
          // Joined before Finished goes out, so IsRunning is already false and a slot may call
          // Start at once.
          thread_.join();
          emit Finished(outcome);
        },
        Qt::QueuedConnection);
  });
}
