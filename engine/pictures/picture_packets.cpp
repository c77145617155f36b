/*
 * Bytes gather in a buffer that is scanned for start codes, and a packet is cut at the first
 * picture, group, sequence or end code after a picture has begun. Append keeps the unfinished
 * packet and the place to search on from, and Finish hands over what is left. PicturePackets runs
 * both over one complete stretch.
 */
#include "pictures/picture_packets.h"

#include <algorithm>

#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

void PicturePacketSplitter::Append(std::span<const std::uint8_t> bytes, const PicturePacketSink& sink) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // A prefix must lie whole, with its code byte, in what has come so far.
  const std::size_t stop = pending_.size() - std::min(pending_.size(), kStartCodePrefix.size());
  std::size_t packet_start = 0;
  ForEachStartCodePrefix(pending_, searched_, stop, [&](std::size_t at) {
    const std::uint8_t code = pending_[at + kStartCodePrefix.size()];
    const bool starts_headers =
        code == kPictureCode || code == kGroupOfPicturesCode || code == kSequenceHeaderCode || code == kEndCode;
    // Without a picture in the packet, a header only adds to its front: sequence, group and
    // picture headers in a row stay together. An end code closes the packet before it and then
    // leads the next one.
    if (starts_headers && holds_picture_) {
      // The span points into `pending_`, which is erased from below, so a sink that needs the
      // bytes later must copy them.
      sink(std::span<const std::uint8_t>(pending_).subspan(packet_start, at - packet_start));
      packet_start = at;
      holds_picture_ = false;
    }
    if (code == kPictureCode) holds_picture_ = true;
  });
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(packet_start));
  // The search position moves with the erased bytes: a stop at 997 with a packet starting at 600
  // becomes 397. The unsearched tail is looked at again once more bytes are in, which finds a
  // start code cut between two pieces.
  searched_ = stop - packet_start;
}

void PicturePacketSplitter::Finish(const PicturePacketSink& sink) {
  if (holds_picture_) sink(pending_);
  pending_.clear();
  searched_ = 0;
  holds_picture_ = false;
}

std::optional<PictureCodingType> PictureTypeOfPacket(std::span<const std::uint8_t> packet) {
  // The prefix and code, then the temporal reference's first 8 bits, then 2 more beside the type.
  constexpr std::size_t kTypeByte = 5;
  for (std::optional<std::size_t> at = FindStartCodePrefix(packet, 0, packet.size()); at;
       at = FindStartCodePrefix(packet, *at + 1, packet.size())) {
    if (packet[*at + kStartCodePrefix.size()] != kPictureCode) continue;
    if (*at + kTypeByte >= packet.size()) return std::nullopt;
    // The type is the middle three bits of the byte, below two bits of the temporal reference:
    // 0x50 shifted by 3 is 10, and the mask leaves 2.
    return static_cast<PictureCodingType>((packet[*at + kTypeByte] >> 3) & 0x07);
  }
  return std::nullopt;
}

std::vector<std::vector<std::uint8_t>> PicturePackets(std::span<const std::uint8_t> bytes) {
  std::vector<std::vector<std::uint8_t>> packets;
  const PicturePacketSink keep = [&](std::span<const std::uint8_t> packet) {
    packets.emplace_back(packet.begin(), packet.end());
  };
  PicturePacketSplitter splitter;
  splitter.Append(bytes, keep);
  splitter.Finish(keep);
  return packets;
}

}  // namespace splicery
