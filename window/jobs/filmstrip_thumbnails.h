// Small pictures of every I picture of a source, decoded on a thread of
// their own once the index is there, nearest the focus first: a strip of
// them fills from where the user looks. Each is kept once made.
#pragma once

#include <QImage>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bytes/byte_source.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"

class FilmstripThumbnails : public QObject {
  Q_OBJECT

 public:
  // Each thumbnail `height` pixels high, as wide as keeps the picture's shape.
  explicit FilmstripThumbnails(int height, QObject* parent = nullptr);
  ~FilmstripThumbnails() override;

  // Starts the thread; `source` must stay open until Stop() returns.
  void Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
             std::shared_ptr<const splicery::PictureIndex> index);
  // Waits for the thumbnail being decoded, if any; those made stay.
  void Stop();
  bool IsStarted() const { return thread_.joinable(); }

  int Height() const { return height_; }
  // The display numbers of the I pictures, in order: the pictures a thumbnail can be asked of.
  const std::vector<std::uint32_t>& IntraPictures() const { return intra_; }
  // What is still to come is decoded nearest this picture first.
  void SetFocus(std::uint32_t number) { focus_.store(number, std::memory_order_relaxed); }
  // Null until the thumbnail of that I picture is ready; from any thread.
  const QImage* Thumbnail(std::uint32_t number) const;

 signals:
  void ThumbnailReady(std::uint32_t number);
  // Every thumbnail is ready, or its picture did not decode.
  void AllReady();

 private:
  void Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
           std::shared_ptr<const splicery::PictureIndex> index);
  bool Keep(std::uint32_t number, QImage image);

  const int height_;
  std::thread thread_;
  std::atomic<bool> stopping_ = false;
  std::atomic<std::uint32_t> focus_ = 0;
  int generation_ = 0;  // the window's thread's count of starts and stops

  // Set up by Start before the thread runs; a slot is written once, before its flag is raised.
  std::vector<std::uint32_t> intra_;
  std::vector<QImage> slots_;
  std::unique_ptr<std::atomic<bool>[]> ready_;
};
