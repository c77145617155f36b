// A strip of small pictures of the I pictures above the track bar, each
// near the place of its picture on the bar's channel, with the groups of
// pictures' starts as thin ticks under them. It fills as the thumbnails
// come. Over a picture, the pointer shows a tip with the nearest I picture's
// thumbnail (no decoding of its own) and the picture's number, type and time.
// With the focus, framed, Left and Right ask for the I picture before or
// after the current one.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"

class FilmstripThumbnails;
class QLabel;
class TrackBar;

class FilmStrip : public QWidget {
  Q_OBJECT

 public:
  explicit FilmStrip(QWidget* parent = nullptr);

  void SetIndex(std::shared_ptr<const splicery::PictureIndex> index);
  void SetRate(splicery::PictureRate rate);
  // Redrawn as each thumbnail comes; null for none.
  void SetThumbnails(const FilmstripThumbnails* thumbnails);
  // The strip lines up with this bar's channel.
  void SetTrackBar(const TrackBar* bar);
  // The bar's positions of pictures (display numbers), and the picture of a position.
  void SetPictureMapping(std::function<int(std::uint32_t picture)> position_of_picture,
                         std::function<std::uint32_t(int position)> picture_at_position);

  // The picture under a point of the strip; none without an index and a bar.
  std::optional<std::uint32_t> PictureAt(int x) const;
  // Where a picture stands on the strip.
  int XOf(std::uint32_t picture) const;
  // The tip's words and image while the pointer is over a picture.
  QString TipText() const;
  QImage TipImage() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // A left click on the strip: the picture under the pointer.
  void PictureClicked(std::uint32_t picture);
  // Left (-1) or Right (+1) with the focus: the I picture before or after the current one.
  void StepAsked(int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The ends of the bar's channel on the strip, asked of the bar once for many pictures.
  struct Channel {
    int from_x = 0;
    int to_x = 0;
    int minimum = 0;
    int maximum = 0;
  };
  Channel ChannelNow() const;
  int XOn(const Channel& channel, std::uint32_t picture) const;
  void PaintPictures(QPainter& painter) const;
  void PaintTicks(QPainter& painter, const Channel& channel) const;
  void PaintFocusFrame(QPainter& painter) const;
  int ThumbnailHeight() const;
  int CellWidth() const;
  const QImage* NearestThumbnail(std::uint32_t picture) const;
  void ShowTip(std::uint32_t picture, const QPoint& global);
  void HideTip();

  std::shared_ptr<const splicery::PictureIndex> index_;
  splicery::PictureRate rate_{25, 1};
  const FilmstripThumbnails* thumbnails_ = nullptr;
  const TrackBar* bar_ = nullptr;
  std::function<int(std::uint32_t)> position_of_picture_;
  std::function<std::uint32_t(int)> picture_at_position_;
  QWidget* tip_ = nullptr;
  QLabel* tip_image_ = nullptr;
  QLabel* tip_text_ = nullptr;
};
