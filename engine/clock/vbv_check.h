// The video buffer that a constant-rate MPEG-1 video stream's own headers
// describe: bits come in at the sequence's rate, and a picture's vbv_delay is
// how long its start code waits before the picture leaves whole. The buffer
// then holds the delay's worth of the rate, which must fit in its size; and
// the picture's own bits must all have come in by then.
#pragma once

#include <cstdint>
#include <vector>

#include "clock/clock_report.h"
#include "clock/unit_starts.h"

namespace splicery {

class VbvCheck {
 public:
  // The next picture in coded order: what its header says amiss, each
  // finding with the picture's number and the bytes over the buffer or the
  // ticks short; no offset, stream or time.
  std::vector<ClockFinding> Picture(const CodedPicture& picture);

 private:
  std::int64_t pictures_ = 0;
};

}  // namespace splicery
