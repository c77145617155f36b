// A picture that fills its label as the page grows, its aspect kept: the
// image is held whole and scaled afresh to each new size.
#pragma once

#include <QImage>
#include <QLabel>

class PictureLabel : public QLabel {
  Q_OBJECT

 public:
  explicit PictureLabel(QWidget* parent = nullptr);

  void SetImage(const QImage& image);
  void ClearImage();
  const QImage& Image() const { return image_; }
  // Only the least size is asked for: the pixmap's own would grow the label at each scaling.
  QSize sizeHint() const override { return minimumSize(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowScaled();

  QImage image_;
};
