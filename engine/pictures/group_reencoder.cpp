/*
 * Turns the pictures job.first to job.last into a new closed group. ReencodeGroup rejects a
 * reversed range, DecodeWanted runs the packets of the job's video through a decoder and files the
 * wanted frames by display number, and the encoder's stream is then split into its group header
 * and pictures. Each step runs only if the one before succeeded, and the reason for a stop travels
 * in failure.
 */
#include "pictures/group_reencoder.h"

#include <vector>

#include "pictures/encoded_group_split.h"
#include "pictures/group_encoder.h"
#include "pictures/libav_handles.h"
#include "pictures/mpeg_video_decoder.h"
#include "pictures/picture_packets.h"

namespace splicery {

namespace {

bool IsWanted(const ReencodeJob& job, std::int64_t display_number) {
  return display_number >= job.first && display_number <= job.last;
}

// A wanted picture the decoder gave, kept in its place; false when it does not fit the format.
bool Keep(const ReencodeJob& job, const AVFrame& picture, std::vector<FrameHandle>& wanted, std::string& failure) {
  if (picture.width != job.format.width || picture.height != job.format.height ||
      picture.format != AV_PIX_FMT_YUV420P) {
    failure = "picture " + std::to_string(picture.pts) + " decodes as " + std::to_string(picture.width) + "x" +
              std::to_string(picture.height) + ", not the stream's " + std::to_string(job.format.width) + "x" +
              std::to_string(job.format.height);
    return false;
  }
  // IsWanted has to hold first, or the index falls outside the vector. With first 10, picture 12
  // goes to place 2.
  FrameHandle& place = wanted[static_cast<std::size_t>(picture.pts - job.first)];
  // The clone holds its own reference to the frame's buffers, so it outlasts the sink call.
  place.reset(av_frame_clone(&picture));
  if (!place) failure = "out of memory";
  return static_cast<bool>(place);
}

// The wanted pictures decoded, in display order; none, with why, when one does not come out.
std::optional<std::vector<FrameHandle>> DecodeWanted(const ReencodeJob& job, std::string& failure) {
  const std::vector<std::vector<std::uint8_t>> packets = PicturePackets(job.video);
  // Packets and display numbers are paired by position in the loop below, so the counts must
  // agree.
  if (packets.size() != job.coded_display.size()) {
    failure = "the video holds " + std::to_string(packets.size()) + " pictures, not the " +
              std::to_string(job.coded_display.size()) + " numbered";
    return std::nullopt;
  }
  // Both ends count: 10 to 14 makes 5. The check against the packet count keeps a wild range from
  // allocating a huge vector.
  const std::size_t wanted_count = std::size_t{job.last} - job.first + 1;
  if (wanted_count > packets.size()) {
    failure = "the video holds " + std::to_string(packets.size()) + " pictures, fewer than the " +
              std::to_string(wanted_count) + " wanted";
    return std::nullopt;
  }
  const std::unique_ptr<MpegVideoDecoder> decoder = MpegVideoDecoder::Open(failure);
  if (!decoder) return std::nullopt;
  std::vector<FrameHandle> wanted(wanted_count);
  bool kept = true;
  const DecodedPictureSink take = [&](const AVFrame& picture) {
    if (kept && IsWanted(job, picture.pts)) kept = Keep(job, picture, wanted, failure);
  };
  for (std::size_t k = 0; k < packets.size() && kept; ++k) {
    // A damaged picture is the decoder's to conceal; only the wanted ones must come out.
    if (!decoder->Send(packets[k], job.coded_display[k], take, failure)) return std::nullopt;
  }
  // Frames the decoder still holds back for reordering come out here, so the check for gaps must
  // follow.
  decoder->Finish(take);
  if (!kept) return std::nullopt;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (!wanted[k]) {
      failure = "the decoder gave no picture " + std::to_string(job.first + k);
      return std::nullopt;
    }
  }
  return wanted;
}

}  // namespace

std::optional<ReencodedGroup> ReencodeGroup(const ReencodeJob& job, std::string& failure) {
  // A reversed range would make the unsigned count in DecodeWanted wrap or come to zero.
  if (job.first > job.last) {
    failure = "no pictures to encode: " + std::to_string(job.first) + " comes after " + std::to_string(job.last);
    return std::nullopt;
  }
  const std::optional<std::vector<FrameHandle>> pictures = DecodeWanted(job, failure);
  if (!pictures) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> stream = EncodeClosedGroup(job, *pictures, failure);
  if (!stream) return std::nullopt;
  return SplitEncodedGroup(*stream, pictures->size(), job.b_pictures, failure);
}

}  // namespace splicery
