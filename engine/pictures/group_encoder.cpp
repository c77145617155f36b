#include "pictures/group_encoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace splicery {

namespace {

constexpr std::size_t kMatrixSize = 64;
// Below the maximum rate, so that a variable-rate encoding has room to stay under it.
constexpr std::int64_t kVariableRatePercent = 95;
// In the fixed pattern the encoder follows: I B B P B B P ... the last picture an anchor.
constexpr int kBPicturesBetweenAnchors = 2;
// High enough that no picture turns into an I picture for a change of scene.
constexpr int kNoSceneChange = 1'000'000'000;

bool FormatIsUsable(const ReencodeFormat& format, std::string& failure) {
  if (format.width <= 0 || format.height <= 0 || format.rate_numerator <= 0 || format.rate_denominator <= 0 ||
      format.bit_rate <= 0 || format.vbv_buffer_bits <= 0 || format.vbv_buffer_bits > INT_MAX) {
    failure = "the stream's size, picture rate, bit rate or video buffer cannot be encoded";
    return false;
  }
  for (const std::vector<std::uint16_t>* matrix : {&format.intra_matrix, &format.non_intra_matrix}) {
    const bool usable =
        matrix->empty() ||
        (matrix->size() == kMatrixSize &&
         std::all_of(matrix->begin(), matrix->end(), [](std::uint16_t value) { return value >= 1 && value <= 255; }));
    if (!usable) {
      failure = "a quantiser matrix is not 64 values from 1 to 255";
      return false;
    }
  }
  return true;
}

// The encoder takes the matrix in raster order and frees it with the context.
bool GiveMatrix(const std::vector<std::uint16_t>& matrix, std::uint16_t*& target) {
  if (matrix.empty()) return true;
  target = static_cast<std::uint16_t*>(av_malloc(kMatrixSize * sizeof(std::uint16_t)));
  if (target == nullptr) return false;
  std::memcpy(target, matrix.data(), kMatrixSize * sizeof(std::uint16_t));
  return true;
}

// The group's time code as the encoder reads it: non-drop-frame, in whole pictures per second.
std::string TimeCodeOf(const ReencodeFormat& format, std::uint32_t picture) {
  const std::int64_t rounded_rate =
      (std::int64_t{format.rate_numerator} + format.rate_denominator / 2) / format.rate_denominator;
  const std::uint32_t per_second = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rounded_rate, 1, 60));
  const std::uint32_t seconds = picture / per_second;
  char text[48];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                picture % per_second);
  return text;
}

void SetRate(const ReencodeJob& job, AVCodecContext& context) {
  const ReencodeFormat& format = job.format;
  if (job.quantiser) {
    context.bit_rate = format.bit_rate;
    context.flags |= AV_CODEC_FLAG_QSCALE;
    context.global_quality = std::clamp(*job.quantiser, 1, 31) * FF_QP2LAMBDA;
    return;
  }
  context.rc_max_rate = format.bit_rate;
  // A constant rate makes the encoder write each picture's vbv_delay and stuff what the buffer cannot hold.
  context.bit_rate = format.constant_rate ? format.bit_rate : format.bit_rate * kVariableRatePercent / 100;
  if (format.constant_rate) context.rc_min_rate = format.bit_rate;
  context.rc_buffer_size = static_cast<int>(format.vbv_buffer_bits);
  context.rc_initial_buffer_occupancy =
      static_cast<int>(std::clamp<std::int64_t>(job.initial_occupancy_bits, 1, format.vbv_buffer_bits));
}

// Settings that gave the best PSNR at a Video CD's rate.
void SetQuality(AVCodecContext& context) {
  context.mb_decision = FF_MB_DECISION_RD;
  context.trellis = 1;
  context.qmin = 1;
}

CodecContextHandle OpenEncoder(const ReencodeJob& job, std::size_t picture_count, std::string& failure) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  CodecContextHandle context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
  if (!context) {
    failure = "no MPEG-1 video encoder";
    return nullptr;
  }
  const ReencodeFormat& format = job.format;
  context->width = format.width;
  context->height = format.height;
  context->time_base = {format.rate_denominator, format.rate_numerator};
  context->framerate = {format.rate_numerator, format.rate_denominator};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  SetRate(job, *context);
  context->gop_size = static_cast<int>(std::min<std::size_t>(picture_count + 1, INT_MAX));
  context->max_b_frames = job.b_pictures ? kBPicturesBetweenAnchors : 0;
  context->flags |= AV_CODEC_FLAG_CLOSED_GOP;
  SetQuality(*context);
  if (!GiveMatrix(format.intra_matrix, context->intra_matrix) ||
      !GiveMatrix(format.non_intra_matrix, context->inter_matrix)) {
    failure = "out of memory";
    return nullptr;
  }
  // The encoder resets timecode_frame_start to zero unless the time code comes as text.
  const std::string time_code = TimeCodeOf(format, job.time_code_picture);
  if (av_opt_set_int(context->priv_data, "sc_threshold", kNoSceneChange, 0) < 0 ||
      av_opt_set(context->priv_data, "gop_timecode", time_code.c_str(), 0) < 0 ||
      avcodec_open2(context.get(), codec, nullptr) < 0) {
    failure = "the MPEG-1 video encoder does not start for " + std::to_string(format.width) + "x" +
              std::to_string(format.height) + " at " + std::to_string(format.bit_rate) + " bit/s";
    return nullptr;
  }
  return context;
}

// Appends every packet the encoder has ready; false when it fails.
bool TakePackets(AVCodecContext& context, AVPacket& packet, std::vector<std::uint8_t>& stream) {
  for (;;) {
    const int received = avcodec_receive_packet(&context, &packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    stream.insert(stream.end(), packet.data, packet.data + packet.size);
    av_packet_unref(&packet);
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeClosedGroup(const ReencodeJob& job,
                                                           const std::vector<FrameHandle>& pictures,
                                                           std::string& failure) {
  if (!FormatIsUsable(job.format, failure)) return std::nullopt;
  const CodecContextHandle context = OpenEncoder(job, pictures.size(), failure);
  if (!context) return std::nullopt;
  PacketHandle packet(av_packet_alloc());
  if (!packet) {
    failure = "out of memory";
    return std::nullopt;
  }
  std::vector<std::uint8_t> stream;
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    FrameHandle picture(av_frame_clone(pictures[k].get()));
    if (!picture) {
      failure = "out of memory";
      return std::nullopt;
    }
    // The decoder's picture type and display number are the source's; the group counts its own.
    picture->pts = static_cast<std::int64_t>(k);
    picture->pict_type = k == 0 ? AV_PICTURE_TYPE_I : job.b_pictures ? AV_PICTURE_TYPE_NONE : AV_PICTURE_TYPE_P;
    // At a fixed quantiser, the encoder takes each picture's from the picture.
    if (job.quantiser) picture->quality = context->global_quality;
    if (avcodec_send_frame(context.get(), picture.get()) < 0 || !TakePackets(*context, *packet, stream)) {
      failure = "the MPEG-1 video encoder fails on picture " + std::to_string(k);
      return std::nullopt;
    }
  }
  if (avcodec_send_frame(context.get(), nullptr) < 0 || !TakePackets(*context, *packet, stream)) {
    failure = "the MPEG-1 video encoder fails at the end of the group";
    return std::nullopt;
  }
  return stream;
}

}  // namespace splicery
