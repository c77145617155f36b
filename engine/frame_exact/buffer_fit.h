// The video buffer of a stream of constant rate, as decoders model it: bits
// come in at the stream's rate and each picture leaves whole at its decoding
// time, one picture period after the one before. A picture's vbv_delay is
// how long its start code waits in the buffer; it fixes the next one's:
//   delay[n+1] = delay[n] + period - bits[n] / rate
// where bits[n] runs from picture n's start code to picture n+1's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace splicery {

struct VideoBuffer {
  double bit_rate = 0;       // bits per second
  double picture_ticks = 0;  // one picture period, in 90 kHz ticks
  double buffer_bits = 0;    // vbv_buffer_size
  double MaxDelay() const;   // ticks a full buffer holds
  double Ticks(double bits) const;
  double Bits(double ticks) const;
};

// The delays of a run of encoded pictures placed between pictures whose
// delays are given, and the zero bytes of stuffing each picture takes after
// its data so that the buffer neither overflows nor leaves the next picture
// of the stream waiting for its own delay; the latter in the pictures
// decoded first that can take it.
struct BufferFit {
  std::vector<double> delays;         // one per picture, in ticks
  std::vector<std::size_t> stuffing;  // bytes, one per picture
  double next_delay = 0;              // of the picture after the run
};

// `sizes`: each picture's bytes up to the next picture's start code.
// `first_delay`: the first picture's; `next_delay`: what the picture after
// the run must have, when its own is kept. None when a picture cannot have
// come whole by its decoding time, or the run leaves too little room for
// the next picture's delay.
std::optional<BufferFit> FitBuffer(const std::vector<std::size_t>& sizes, double first_delay,
                                   std::optional<double> next_delay, const VideoBuffer& buffer);

// The vbv_delay field's value for a delay, in whole ticks, within its 16 bits.
std::uint16_t VbvDelayField(double ticks);

}  // namespace splicery
