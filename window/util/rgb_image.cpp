#include "util/rgb_image.h"

QImage ImageOf(const splicery::RgbPicture& picture) {
  if (!picture.error.empty() || picture.width <= 0 || picture.height <= 0) return {};
  const auto row = static_cast<qsizetype>(picture.width) * 3;
  if (picture.rgb.size() < static_cast<std::size_t>(row * picture.height)) return {};
  // QImage only borrows the bytes; copy() takes them for its own.
  return QImage(picture.rgb.data(), picture.width, picture.height, row, QImage::Format_RGB888).copy();
}
