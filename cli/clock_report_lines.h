// The lines `splicery-cli verify` prints of what the model of the decoder found.
#pragma once

#include <string>
#include <vector>

#include "clock/clock_report.h"

namespace splicery {

// One line a kept finding, then, when more were found, how many more.
std::vector<std::string> FindingLines(const ClockReport& report);

// "Conformant: 120 pictures, 160 audio frames; video lead 172-427 ms, buffer
// peak 46,433 of 47,104 bytes", or "N violations: ...".
std::string SummaryLine(const ClockReport& report);

}  // namespace splicery
