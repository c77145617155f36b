// Where a cut's packs go as they are made: the target itself, or a stage
// that times them before they reach it.
#pragma once

#include <cstdint>
#include <span>

namespace splicery {

class PackSink {
 public:
  virtual ~PackSink() = default;
  // Bytes in stream order: a pack, or the rest of one after a packet boundary.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  virtual bool Failed() const = 0;
};

}  // namespace splicery
