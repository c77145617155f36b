#include "pictures/numbered_packets.h"

#include "pictures/coded_order.h"

namespace splicery {

NumberedPackets::NumberedPackets(NumberedPacketSink sink) : sink_(std::move(sink)) {
  hand_ = [this](std::span<const std::uint8_t> packet) { Hand(packet); };
}

void NumberedPackets::AppendGroups(std::span<const std::uint8_t> bytes, const PictureIndex& index,
                                   const GopEntry& first, const GopEntry& last) {
  index_ = &index;
  for (const std::uint32_t number : CodedOrder(index, first, last)) coded_.push_back(number);
  splitter_.Append(bytes, hand_);
  // The last waits for the next header, unless a sequence header ended the bytes.
  if (mismatch_.empty() && coded_.size() > 1) {
    mismatch_ = "pictures from " + std::to_string(coded_.front()) + " on are missing from the video";
  }
}

void NumberedPackets::Finish() { splitter_.Finish(hand_); }

void NumberedPackets::Hand(std::span<const std::uint8_t> packet) {
  if (!mismatch_.empty()) return;
  if (coded_.empty()) {
    mismatch_ = "more pictures than the index holds";
    return;
  }
  const std::uint32_t number = coded_.front();
  coded_.pop_front();
  // Video missing from the source would put each packet after it under the
  // wrong number; a picture of the wrong type shows that.
  if (PictureTypeOfPacket(packet) != index_->pictures[number].Type()) {
    mismatch_ = "picture " + std::to_string(number) + " is not where the index has it";
    return;
  }
  sink_(packet, number);
}

}  // namespace splicery
