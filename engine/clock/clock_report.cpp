/*
 * Adds up the fault counts of a report and gives each kind of fault the words that report lines
 * show for it.
 */
#include "clock/clock_report.h"

#include <numeric>

namespace splicery {

// The 64-bit start value sets the type of the sum; a plain 0 would add in int. The counts also
// cover faults that were not kept in findings, so Conformant relies on them.
std::int64_t ClockReport::Faults() const { return std::accumulate(counts.begin(), counts.end(), std::int64_t{0}); }

std::string ClockFaultName(ClockFault fault) {
  switch (fault) {
    case ClockFault::kLate:
      return "late";
    case ClockFault::kOverflow:
      return "buffer overflow";
    case ClockFault::kClockBack:
      return "clock goes back";
    case ClockFault::kFasterThanMuxRate:
      return "faster than the mux rate";
    case ClockFault::kClockGap:
      return "clock gap over 0.7 s";
    case ClockFault::kStampGap:
      return "time stamp gap over 0.7 s";
    case ClockFault::kDecodeTimeBack:
      return "decoding time not rising";
    case ClockFault::kPtsBeforeDts:
      return "presented before decoded";
    case ClockFault::kEndCodeInside:
      return "end code before the last pack";
    case ClockFault::kVbvOverflow:
      return "vbv_delay over the video buffer";
    case ClockFault::kVbvUnderflow:
      return "picture not whole at its vbv_delay";
    case ClockFault::kVideoCdPackSize:
      return "Video CD pack of another size";
    case ClockFault::kVideoCdMuxRate:
      return "Video CD pack of another mux rate";
    case ClockFault::kVideoCdBound:
      return "Video CD buffer bound too large";
    case ClockFault::kVideoCdEnd:
      return "Video CD end code outside its last pack";
  }
  // Reached only by a value that is no enumerator; with no default case, compilers can warn when a
  // new fault lacks a name.
  return "?";
}

}  // namespace splicery
