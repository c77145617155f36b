// The pictures behind page 2's editor: the current picture and its
// playing, the filmstrip's thumbnails, tied to the page's cursor. They read
// the source once the index is there and stop before it is let go.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

#include "bytes/byte_source.h"
#include "editor/current_picture.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"
#include "jobs/filmstrip_thumbnails.h"

class RangePage;

class EditorPictures : public QObject {
  Q_OBJECT

 public:
  EditorPictures(RangePage& page, QObject* parent = nullptr);
  ~EditorPictures() override;

  // `source` must stay open until Stop() returns.
  void Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
             std::shared_ptr<const splicery::PictureIndex> index);
  void Stop();

 private:
  // The page's frames beyond the index's last picture show the last one.
  std::uint32_t PictureOfFrame(std::int64_t frame) const;
  void ShowFrame(std::int64_t frame);
  void TogglePlaying(std::int64_t from);
  void StepOnStrip(int step);

  RangePage& page_;
  CurrentPicture* current_;
  FilmstripThumbnails* thumbnails_;
  std::shared_ptr<const splicery::PictureIndex> index_;
};
