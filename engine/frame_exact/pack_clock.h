// When a byte of the stream arrives, by the last pack header's clock
// reference and mux rate: the clock reference is the time its own last byte
// arrives, and the bytes after it come at the mux rate.
#pragma once

#include <cstdint>

#include "exact/pack_reader.h"

namespace splicery {

class PackClock {
 public:
  // Takes the pack's clock, when the view starts with a pack header.
  void Read(const PackView& pack);
  // The logical offset of the last pack read that has a header.
  std::int64_t Pack() const { return pack_; }
  // When the byte at that logical offset arrives, in 90 kHz ticks.
  double Tick(std::int64_t logical) const { return scr_ + static_cast<double>(logical - reference_) * ticks_per_byte_; }

 private:
  double scr_ = 0;
  std::int64_t reference_ = 0;
  double ticks_per_byte_ = 0;
  std::int64_t pack_ = 0;
};

}  // namespace splicery
