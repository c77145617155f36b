// Video bytes split into picture packets, each handed on with the display
// number the index gives the picture it holds, the pictures being taken in
// coded order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>

#include "index/picture_index.h"
#include "pictures/picture_packets.h"

namespace splicery {

using NumberedPacketSink = std::function<void(std::span<const std::uint8_t> packet, std::uint32_t number)>;

class NumberedPackets {
 public:
  explicit NumberedPackets(NumberedPacketSink sink);
  NumberedPackets(const NumberedPackets&) = delete;
  NumberedPackets& operator=(const NumberedPackets&) = delete;

  // The video of groups `first` to `last`, up to where the group after them
  // starts: by then every picture of theirs but the last must have come.
  void AppendGroups(std::span<const std::uint8_t> bytes, const PictureIndex& index, const GopEntry& first,
                    const GopEntry& last);
  // The rest of the video is in: hands over the last packet.
  void Finish();

  // Why the bytes do not match the index; empty while they do.
  const std::string& Mismatch() const { return mismatch_; }
  // Pictures expected but not yet handed on.
  std::size_t Awaited() const { return coded_.size(); }

 private:
  void Hand(std::span<const std::uint8_t> packet);

  NumberedPacketSink sink_;
  const PictureIndex* index_ = nullptr;  // the one whose groups are expected
  std::deque<std::uint32_t> coded_;      // the display numbers of the packets to come
  PicturePacketSplitter splitter_;
  PicturePacketSink hand_;
  std::string mismatch_;
};

}  // namespace splicery
