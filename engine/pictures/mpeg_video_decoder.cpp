/*
 * Packets go in through Send, and after each one TakePictures empties the decoder of the frames it
 * has ready, so the sink runs before Send returns. Open sets up the codec context and the one
 * packet and one frame that later calls reuse. Finish comes last, because it puts the decoder into
 * draining.
 */
#include "pictures/mpeg_video_decoder.h"

#include <cstring>

namespace splicery {

std::unique_ptr<MpegVideoDecoder> MpegVideoDecoder::Open(std::string& failure) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
  if (codec == nullptr) {
    failure = "no MPEG-1 video decoder";
    return nullptr;
  }
  CodecContextHandle context(avcodec_alloc_context3(codec));
  PacketHandle packet(av_packet_alloc());
  FrameHandle frame(av_frame_alloc());
  if (!context || !packet || !frame || avcodec_open2(context.get(), codec, nullptr) < 0) {
    failure = "the MPEG-1 video decoder does not start";
    return nullptr;
  }
  return std::unique_ptr<MpegVideoDecoder>(
      new MpegVideoDecoder(std::move(context), std::move(packet), std::move(frame)));
}

bool MpegVideoDecoder::Send(std::span<const std::uint8_t> packet, std::int64_t display_number,
                            const DecodedPictureSink& sink, std::string& failure) {
  if (av_new_packet(packet_.get(), static_cast<int>(packet.size())) < 0) {
    failure = "out of memory";
    return false;
  }
  std::memcpy(packet_->data, packet.data(), packet.size());
  packet_->pts = display_number;
  const int sent = avcodec_send_packet(context_.get(), packet_.get());
  av_packet_unref(packet_.get());
  // Invalid data does not end the decoding: frames that are ready still go to the sink and the
  // next packet may be sent.
  if (sent < 0 && sent != AVERROR_INVALIDDATA) {
    failure = "the MPEG-1 video decoder fails";
    return false;
  }
  TakePictures(sink);
  return true;
}

void MpegVideoDecoder::Finish(const DecodedPictureSink& sink) {
  // A null packet starts the draining, which brings out pictures held back for reordering; packets
  // sent after it are refused.
  avcodec_send_packet(context_.get(), nullptr);
  TakePictures(sink);
}

void MpegVideoDecoder::TakePictures(const DecodedPictureSink& sink) {
  while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
    sink(*frame_);
    av_frame_unref(frame_.get());
  }
}

}  // namespace splicery
