// Video bytes split into the packets a decoder takes: one picture each, with
// the headers in front of it. The bytes may come in pieces cut anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "index/picture_index.h"

namespace splicery {

using PicturePacketSink = std::function<void(std::span<const std::uint8_t> packet)>;

class PicturePacketSplitter {
 public:
  // Hands `sink` each packet the bytes complete: a picture is whole once the
  // next picture's, group's or sequence's header begins, or the stream ends.
  void Append(std::span<const std::uint8_t> bytes, const PicturePacketSink& sink);
  // Hands over the last picture; headers after it, with no picture, are dropped.
  void Finish(const PicturePacketSink& sink);

 private:
  std::vector<std::uint8_t> pending_;  // from the first byte of the packet under way
  std::size_t searched_ = 0;           // where in `pending_` the search for start codes goes on
  bool holds_picture_ = false;
};

// The coding type the packet's picture header gives; none when it holds no
// whole picture header.
std::optional<PictureCodingType> PictureTypeOfPacket(std::span<const std::uint8_t> packet);

// The packets of a whole stretch of video bytes.
std::vector<std::vector<std::uint8_t>> PicturePackets(std::span<const std::uint8_t> bytes);

}  // namespace splicery
