// What the model of the system target decoder found in a stream: each fault
// with where and when, and per elementary stream how its buffer fared.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace splicery {

enum class ClockFault {
  kLate,               // an access unit's last byte arrives after its decoding time
  kOverflow,           // a stream's buffer holds more than its size
  kClockBack,          // a pack's clock reference goes back
  kFasterThanMuxRate,  // a pack arrives sooner than its mux rate allows
  kClockGap,           // clock references more than 0.7 s apart
  kStampGap,           // a stream's time stamps more than 0.7 s apart
  kDecodeTimeBack,     // a decoding time not after the one before it
  kPtsBeforeDts,       // presented before it is decoded
  kEndCodeInside,      // an end code before the last pack
  kVbvOverflow,        // a picture's vbv_delay holds more than the video buffer's size
  kVbvUnderflow,       // a picture not whole when its vbv_delay runs out
  kVideoCdPackSize,    // a Video CD stream's pack not a sector's user data long
  kVideoCdMuxRate,     // a Video CD stream's pack at another mux rate
  kVideoCdBound,       // a Video CD stream's buffer bound over the format's
  kVideoCdEnd,         // a Video CD stream's end code not the last bytes of its last pack
};
inline constexpr std::size_t kClockFaultKinds = 15;

struct ClockFinding {
  ClockFault fault = ClockFault::kLate;
  std::int64_t offset = 0;  // of the pack, in the stream's bytes
  std::uint8_t stream = 0;  // its stream code; 0 for the system layer
  std::int64_t unit = -1;   // the access unit's number in decode order, or -1
  std::int64_t ticks = 0;   // when, in 90 kHz ticks of the stream's clock
  std::int64_t amount = 0;  // how far: ticks late or apart, bytes over
};

struct StreamClockSummary {
  std::uint8_t stream = 0;
  std::int64_t units = 0;    // access units: pictures or audio frames
  std::int64_t stamped = 0;  // of them with a time stamp of their own
  std::int64_t late = 0;
  std::int64_t buffer_size = 0;  // bytes, as the stream declares it
  std::int64_t peak = 0;         // the most bytes its buffer held
  // The time between a unit's first byte arriving and its decoding, in ticks.
  std::int64_t least_lead = 0;
  std::int64_t most_lead = 0;
};

struct ClockReport {
  std::int64_t packs = 0;
  std::vector<ClockFinding> findings;  // the first ones, in stream order
  std::array<std::int64_t, kClockFaultKinds> counts{};
  std::vector<StreamClockSummary> streams;

  std::int64_t Faults() const;
  bool Conformant() const { return Faults() == 0; }
};

// "late", "overflow", ...: the fault's name in the report's lines.
std::string ClockFaultName(ClockFault fault);

}  // namespace splicery
