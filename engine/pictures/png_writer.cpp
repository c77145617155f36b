/*
 * A decoded picture is encoded to PNG in memory and then written to a file in one go. WritePreview
 * decodes and hands the result to WritePng, which checks the size and calls EncodePng before it
 * touches the file. Errors travel as text, and an empty string means success.
 */
#include "pictures/png_writer.h"

#include <cstring>
#include <fstream>

#include "pictures/libav_handles.h"

namespace splicery {

namespace {

// The encoder's whole output for one picture.
std::string EncodePng(const RgbPicture& picture, std::vector<std::uint8_t>& png) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (codec == nullptr) return "no PNG encoder";
  CodecContextHandle context(avcodec_alloc_context3(codec));
  FrameHandle frame(av_frame_alloc());
  PacketHandle packet(av_packet_alloc());
  if (!context || !frame || !packet) return "out of memory";
  context->width = picture.width;
  context->height = picture.height;
  context->pix_fmt = AV_PIX_FMT_RGB24;
  // An encoder needs a time base before it is opened, even for a single picture, which goes in at
  // time 0.
  context->time_base = AVRational{1, 25};
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return "the PNG encoder does not start";

  frame->width = picture.width;
  frame->height = picture.height;
  frame->format = AV_PIX_FMT_RGB24;
  // The buffer is sized from the width, height and format, so these have to be set first.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return "out of memory";
  const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    // Rows are copied one by one because the frame may pad them: a picture 352 wide has rows of
    // 1056 bytes, while linesize can be larger.
    std::memcpy(frame->data[0] + y * frame->linesize[0], picture.rgb.data() + row * static_cast<std::size_t>(y), row);
  }
  frame->pts = 0;
  // The null frame after the picture tells the encoder that no more will come, so the loop below
  // can take all its output.
  if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0) {
    return "the PNG encoder refused the picture";
  }
  while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
    png.insert(png.end(), packet->data, packet->data + packet->size);
    av_packet_unref(packet.get());
  }
  return png.empty() ? "the PNG encoder gave nothing" : "";
}

}  // namespace

std::string WritePng(const RgbPicture& picture, const std::string& path) {
  // A picture of 352 by 288 must have 304128 bytes. This check keeps the row copies within `rgb`.
  const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3;
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != expected) return "no picture to write";
  std::vector<std::uint8_t> png;
  const std::string error = EncodePng(picture, png);
  if (!error.empty()) return error;
  // The file is opened only once the PNG is complete, so a failed encoding leaves an existing file
  // as it was.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing before the test flushes the last bytes, so a write that fails only then still shows in
  // the stream's state.
  out.close();
  return out ? "" : "cannot write " + path;
}

std::string WritePreview(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                         std::uint32_t number, const std::string& path) {
  const RgbPicture picture = DecodePicture(source, geometry, index, number);
  if (!picture.error.empty()) return picture.error;
  return WritePng(picture, path);
}

}  // namespace splicery
