// FFmpeg's MPEG-1 video decoder fed one picture packet at a time, each tagged
// with its picture's display number, which the decoded picture carries out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "pictures/libav_handles.h"

namespace splicery {

// Called with each picture the decoder gives, in display order; its `pts` is the display number.
using DecodedPictureSink = std::function<void(const AVFrame& picture)>;

class MpegVideoDecoder {
 public:
  // Null, with why in `failure`, when the decoder does not start.
  static std::unique_ptr<MpegVideoDecoder> Open(std::string& failure);

  // False, with why in `failure`, when the decoder fails otherwise than on
  // damaged data, which it conceals or drops.
  bool Send(std::span<const std::uint8_t> packet, std::int64_t display_number, const DecodedPictureSink& sink,
            std::string& failure);
  // The pictures the decoder still holds.
  void Finish(const DecodedPictureSink& sink);

 private:
  MpegVideoDecoder(CodecContextHandle context, PacketHandle packet, FrameHandle frame)
      : context_(std::move(context)), packet_(std::move(packet)), frame_(std::move(frame)) {}
  void TakePictures(const DecodedPictureSink& sink);

  CodecContextHandle context_;
  PacketHandle packet_;
  FrameHandle frame_;
};

}  // namespace splicery
