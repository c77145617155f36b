/*
 * Redraws from the kept image on each set and resize, so shrinking the label and growing it again
 * loses no detail.
 */
#include "util/picture_label.h"

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAlignment(Qt::AlignCenter);
}

void PictureLabel::SetImage(const QImage& image) {
  image_ = image;
  ShowScaled();
}

void PictureLabel::ClearImage() {
  image_ = QImage();
  clear();
}

void PictureLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowScaled();
}

void PictureLabel::ShowScaled() {
  if (image_.isNull()) {
    clear();
    return;
  }
  // A 400x300 image in an 800x300 area stays 400x300, centred with 200 free at each side.
  setPixmap(QPixmap::fromImage(image_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
