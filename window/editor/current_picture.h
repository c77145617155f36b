// The picture at the editor's cursor, decoded on a thread of its own: shown
// on request, the latest request replacing any still waiting, or played on
// from a picture at the stream's rate. The groups decoded last are kept, so
// that a step to a picture nearby comes at once; while a picture is shown
// the group after it is decoded ahead.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "bytes/byte_source.h"
#include "editor/playback_queue.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"
#include "rules/playback_schedule.h"

class DecodedGroups;

class CurrentPicture : public QObject {
  Q_OBJECT

 public:
  explicit CurrentPicture(QObject* parent = nullptr);
  ~CurrentPicture() override;

  // Starts the thread; `source` must stay open until Stop() returns.
  void Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
             std::shared_ptr<const splicery::PictureIndex> index);
  // Ends any playback, waits for the picture being decoded and drops what is asked.
  void Stop();
  bool IsStarted() const { return thread_.joinable(); }

  // The picture of that display number; a playback under way ends first.
  void Show(std::uint32_t number);
  // Shows the pictures from `from` on, each in turn at the stream's rate,
  // until Pause or the last picture.
  void Play(std::uint32_t from);
  void Pause();
  bool IsPlaying() const { return playing_; }

 signals:
  // The image is null when the decoder failed on the picture.
  void Shown(std::uint32_t number, const QImage& image);
  void PlayingChanged(bool playing);

 private:
  struct Request {
    enum class Kind { Show, Play } kind;
    std::uint32_t number;
    int serial;
  };

  void Ask(const Request& request);
  void Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
           std::shared_ptr<const splicery::PictureIndex> index);
  std::optional<Request> NextRequest();
  bool RequestWaiting();
  void ShowOnThread(DecodedGroups& groups, const Request& request);
  void PlayOnThread(DecodedGroups& groups, const splicery::PictureIndex& index, const Request& request);
  void ShowDuePicture();
  void EndPlayback();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> waiting_;  // guarded by mutex_
  bool stopping_ = false;           // guarded by mutex_
  int serial_ = 0;                  // the window's thread's count of requests

  // The window's thread's side of a playback.
  static constexpr std::size_t kDecodedAhead = 8;
  PlaybackQueue queue_{kDecodedAhead};
  splicery::PictureRate rate_{25, 1};
  PlaybackSchedule schedule_{rate_};
  QTimer tick_;
  QElapsedTimer clock_;
  std::int64_t played_ = 0;  // pictures shown by this playback
  bool playing_ = false;
};
