#include "pictures/numbered_packets.h"

#include "pictures/coded_order.h"

namespace splicery {

NumberedPackets::NumberedPackets(NumberedPacketSink sink) : sink_(std::move(sink)) {
  hand_ = [this](std::span<const std::uint8_t> packet) { Hand(packet); };
}

void NumberedPackets::ExpectGroup(const PictureIndex& index, const GopEntry& gop) {
  for (const std::uint32_t number : CodedOrder(index, gop, gop)) coded_.push_back(number);
}

void NumberedPackets::Append(std::span<const std::uint8_t> bytes) { splitter_.Append(bytes, hand_); }

void NumberedPackets::Finish() { splitter_.Finish(hand_); }

void NumberedPackets::Hand(std::span<const std::uint8_t> packet) {
  if (!mismatch_.empty()) return;
  if (coded_.empty()) {
    mismatch_ = "more pictures than the index holds";
    return;
  }
  const std::uint32_t number = coded_.front();
  coded_.pop_front();
  sink_(packet, number);
}

}  // namespace splicery
