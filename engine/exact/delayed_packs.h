// The copied packs of a cut whose lead-in needs more clock than the stream
// gives before its first pack: each pack's clock reference moves on by the
// same few ticks, its time stamps stay, so the stream's lead shrinks by a
// pack's time at most.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "output/pack_sink.h"

namespace splicery {

class DelayedPacks final : public PackSink {
 public:
  DelayedPacks(PackSink& next, std::uint64_t ticks) : next_(next), ticks_(ticks) {}

  void Write(std::span<const std::uint8_t> bytes) override;
  bool Failed() const override { return next_.Failed(); }

 private:
  PackSink& next_;
  std::uint64_t ticks_;
  std::vector<std::uint8_t> moved_;
};

}  // namespace splicery
