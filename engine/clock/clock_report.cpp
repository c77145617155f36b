#include "clock/clock_report.h"

#include <numeric>

namespace splicery {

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
  }
  return "?";
}

}  // namespace splicery
