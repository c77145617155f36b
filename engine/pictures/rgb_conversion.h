// Decoded pictures turned into RGB, at their own size or scaled, by a
// converter kept from one picture to the next: setting one up costs more
// than converting a small picture.
#pragma once

#include <string>

#include "pictures/libav_handles.h"
#include "pictures/picture_decoder.h"

namespace splicery {

RgbPicture FailedPicture(std::string error);

class RgbConverter {
 public:
  // The picture at its own size.
  RgbPicture Convert(const AVFrame& frame);
  // The picture scaled to `width` x `height`, bicubic as ffmpeg's scale filter does by default.
  RgbPicture Convert(const AVFrame& frame, int width, int height);

 private:
  ScaleContextHandle scale_;
  FrameHandle rgb_;
};

}  // namespace splicery
