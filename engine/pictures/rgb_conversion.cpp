/*
 * Scales and converts a decoded frame with libswscale into an RGB24 frame, then copies that into a
 * tightly packed picture of its own. The scaler and the RGB frame stay in the converter between
 * calls, so one converter can't serve two threads at once. Failures come back as a picture that
 * carries only an error text.
 */
#include "pictures/rgb_conversion.h"

#include <cstring>

namespace splicery {

RgbPicture FailedPicture(std::string error) {
  RgbPicture picture;
  picture.error = std::move(error);
  return picture;
}

RgbPicture RgbConverter::Convert(const AVFrame& frame) { return Convert(frame, frame.width, frame.height); }

RgbPicture RgbConverter::Convert(const AVFrame& frame, int width, int height) {
  if (width <= 0 || height <= 0) return FailedPicture("no picture size");
  // Kept when nothing changed; otherwise freed and made anew.
  scale_.reset(sws_getCachedContext(scale_.release(), frame.width, frame.height,
                                    static_cast<AVPixelFormat>(frame.format), width, height, AV_PIX_FMT_RGB24,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scale_) return FailedPicture("no picture converter");
  if (!rgb_ || rgb_->width != width || rgb_->height != height) {
    rgb_.reset(av_frame_alloc());
    if (!rgb_) return FailedPicture("out of memory");
    rgb_->width = width;
    rgb_->height = height;
    rgb_->format = AV_PIX_FMT_RGB24;
    if (av_frame_get_buffer(rgb_.get(), 0) < 0) {
      // Without this the next call of the same size would take the frame for ready, though it has
      // no buffer.
      rgb_.reset();
      return FailedPicture("out of memory");
    }
  }
  sws_scale(scale_.get(), frame.data, frame.linesize, 0, frame.height, rgb_->data, rgb_->linesize);
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  picture.rgb.resize(row * static_cast<std::size_t>(height));
  // Rows of the frame may be padded, so each is copied alone: 352 pixels take 1056 bytes here,
  // while linesize[0] may be larger.
  for (int y = 0; y < height; ++y) {
    std::memcpy(picture.rgb.data() + row * static_cast<std::size_t>(y), rgb_->data[0] + y * rgb_->linesize[0], row);
  }
  return picture;
}

}  // namespace splicery
