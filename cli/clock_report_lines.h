// The lines `splicery-cli verify` prints of what the model of the decoder found.
#pragma once

#include <string>
#include <vector>

#include "clock/clock_report.h"

namespace splicery {

// One line a kept finding, then, when more were found, how many more.
std::vector<std::string> FindingLines(const ClockReport& report);

// "Conformant: 120 pictures, 160 audio frames; video lead 172-427 ms, buffer
// peak 46,433 of 47,104 bytes; audio buffer peak 3,760 of 4,096 bytes", or
// "N violations: ..."; the audio's part only where there is audio.
std::string SummaryLine(const ClockReport& report);

}  // namespace splicery
