// A stream written pack by pack whose packs all have one size, as a Video CD
// stream's sector-sized packs do, keeps that size to its end: the end code
// every target ends with closes a last pack of padding, so that it lies in
// the last bytes of a pack and not after one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "output/pack_sink.h"
#include "output/target_output.h"

namespace splicery {

class FixedSizePacks final : public PackSink {
 public:
  explicit FixedSizePacks(TargetOutput& output) : output_(output) {}

  void Write(std::span<const std::uint8_t> bytes) override;
  bool Failed() const override { return output_.Failed(); }
  // Where every pack had one size of at most 16 KiB, writes the pack of
  // padding the end code is to close, clocked after the last pack.
  void Close();

 private:
  void CompletePack();

  TargetOutput& output_;
  std::vector<std::uint8_t> last_header_;  // the last pack's header
  std::int64_t current_size_ = 0;          // of the pack being written
  std::optional<std::int64_t> size_;       // of every pack so far, while they have one
  bool sized_ = true;
};

}  // namespace splicery
