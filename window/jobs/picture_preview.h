// The pictures at both ends of the chosen range, found and decoded on a
// thread of their own as the marks move. Only the latest request counts:
// one asked for while another is decoded replaces any still waiting, and
// results of older requests never arrive.
#pragma once

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "bytes/byte_source.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"

// Which pictures a range's ends show: where the faithful cut starts and
// stops, the I picture at or before the start and the end of an exact cut,
// or the very pictures of a frame-exact one.
enum class CutEnds { Faithful, Exact, FrameExact };

struct PreviewPicture {
  std::optional<std::uint32_t> number;  // display number; none when the range shows none
  QImage image;                         // null when there is no number or the decoder failed
};

class PicturePreview : public QObject {
  Q_OBJECT

 public:
  explicit PicturePreview(QObject* parent = nullptr) : QObject(parent) {}
  ~PicturePreview() override;

  // Starts the thread; `source` must stay open until Stop() returns.
  void Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
             std::shared_ptr<const splicery::PictureIndex> index);
  // Waits for the picture being decoded, if any, and drops what is asked.
  void Stop();
  bool IsStarted() const { return thread_.joinable(); }

  // Frames of the faithful cut, or picture numbers of the exact or frame-exact one.
  void Request(std::int32_t start_frame, std::int32_t end_frame, CutEnds ends);

 signals:
  void Decoded(const PreviewPicture& first, const PreviewPicture& last);

 private:
  struct Range {
    std::int32_t start_frame;
    std::int32_t end_frame;
    CutEnds ends;
    int serial;
  };

  void Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
           std::shared_ptr<const splicery::PictureIndex> index);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Range> waiting_;  // guarded by mutex_
  bool stopping_ = false;         // guarded by mutex_
  int serial_ = 0;                // the window's thread's count of requests
};
