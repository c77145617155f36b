// The write of a segment list as one stream, on a thread of its own so that
// the window stays live. What the join logs, its progress and the focus of
// the break control reach the window's engine host on the window's thread;
// the user's breaks go the other way.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <string>
#include <thread>

#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "join/edit_list.h"
#include "join_files.h"

// How a join ended: the engine's status, or the error that stopped it
// before the target was created.
struct JoinOutcome {
  splicery::EngineStatus status = splicery::EngineStatus::Completed;
  QString failure;
};

class BackgroundJoin : public QObject {
  Q_OBJECT

 public:
  // `window_host` is used on the window's thread only.
  explicit BackgroundJoin(splicery::EngineHost& window_host, QObject* parent = nullptr)
      : QObject(parent), window_host_(window_host) {}
  // A join still running is broken off and waited for.
  ~BackgroundJoin() override;

  // One join at a time: the next starts once Finished has come.
  void Start(splicery::EditList list, std::string target_path, splicery::JoinOptions options);
  bool IsRunning() const { return thread_.joinable(); }
  // One press of the break control, taken at the join's next poll.
  void Break() { ++breaks_; }

 signals:
  void Finished(const JoinOutcome& outcome);

 private:
  class RelayHost;

  splicery::EngineHost& window_host_;
  std::thread thread_;
  std::atomic<int> breaks_{0};
};
