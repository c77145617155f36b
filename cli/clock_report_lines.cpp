/*
 * Turns a finished clock report into text and returns it; printing is left to the caller. A
 * finding's line is put together from the fault's name, its place and, last, an amount whose unit
 * depends on the fault. The summary adds up the units of all streams, but describes the buffer of
 * only the first video and the first audio stream. Times come in as ticks of 90 kHz and leave as
 * milliseconds or seconds.
 */
#include "clock_report_lines.h"

#include <cmath>
#include <cstdio>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// 46433 as "46,433".
std::string Grouped(std::int64_t number) {
  // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
  // 1234,567, then 1,234,567. The sign is kept aside, or -123456 would get a comma right after it.
  std::string digits = std::to_string(number < 0 ? -number : number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return (number < 0 ? "-" : "") + digits;
}

std::string Milliseconds(std::int64_t ticks) { return std::to_string(std::llround(ticks / 90.0)) + " ms"; }

// "buffer peak 46,433 of 47,104 bytes": the most the stream's buffer held, of its declared size.
std::string BufferText(const StreamClockSummary& stream) {
  return "buffer peak " + Grouped(stream.peak) + " of " + Grouped(stream.buffer_size) + " bytes";
}

// How far, or what was found instead.
std::string AmountText(const ClockFinding& finding) {
  // A fault without a case here has its amount read as ticks, so a new one measured in bytes needs
  // its own case.
  switch (finding.fault) {
    case ClockFault::kOverflow:
    case ClockFault::kVbvOverflow:
      return ": by " + Grouped(finding.amount) + " bytes";
    case ClockFault::kVideoCdPackSize:
    case ClockFault::kVideoCdBound:
      return ": " + Grouped(finding.amount) + " bytes";
    case ClockFault::kVideoCdMuxRate:
      return ": " + Grouped(finding.amount) + " (of 50 bytes/s)";
    case ClockFault::kVideoCdEnd:
      return "";
    default:
      return ": by " + Milliseconds(finding.amount);
  }
}

std::string FindingLine(const ClockFinding& finding) {
  std::string line = "[WARN] " + ClockFaultName(finding.fault) + " at offset " + std::to_string(finding.offset);
  // Stream 0 and a negative unit or time mean "none", and that part is left out.
  if (finding.stream != 0) {
    char stream[8];
    std::snprintf(stream, sizeof stream, "%02X", finding.stream);
    line += std::string(", stream ") + stream;
  }
  if (finding.unit >= 0)
    line += (IsVideoStream(finding.stream) ? ", picture " : ", audio frame ") + std::to_string(finding.unit);
  // Findings of the stream's layout or of a picture's own header have no time.
  if (finding.ticks >= 0) {
    char time[32];
    std::snprintf(time, sizeof time, ", %.3f s", finding.ticks / 90000.0);
    line += time;
  }
  return line + AmountText(finding);
}

}  // namespace

std::vector<std::string> FindingLines(const ClockReport& report) {
  std::vector<std::string> lines;
  for (const ClockFinding& finding : report.findings) lines.push_back(FindingLine(finding));
  // The report may count more faults than it keeps: 25 faults with 20 kept give "and 5 more".
  const std::int64_t more = report.Faults() - static_cast<std::int64_t>(report.findings.size());
  if (more > 0) lines.push_back("[WARN] and " + std::to_string(more) + " more");
  return lines;
}

std::string SummaryLine(const ClockReport& report) {
  std::int64_t pictures = 0;
  std::int64_t frames = 0;
  const StreamClockSummary* video = nullptr;
  const StreamClockSummary* audio = nullptr;
  for (const StreamClockSummary& stream : report.streams) {
    const bool is_video = IsVideoStream(stream.stream);
    (is_video ? pictures : frames) += stream.units;
    // A reference to the pointer itself, so the assignment below sets `video` or `audio`.
    const StreamClockSummary*& first = is_video ? video : audio;
    if (!first) first = &stream;
  }
  std::string line;
  if (report.Conformant()) {
    line = "Conformant: ";
  } else {
    line = Grouped(report.Faults()) + (report.Faults() == 1 ? " violation: " : " violations: ");
  }
  line += Grouped(pictures) + " pictures, " + Grouped(frames) + " audio frames";
  if (video) {
    // The unit is written once, after the second number: 15480 and 38430 ticks give "172-427 ms".
    line += "; video lead " + std::to_string(std::llround(video->least_lead / 90.0)) + "-" +
            Milliseconds(video->most_lead) + ", " + BufferText(*video);
  }
  if (audio) line += "; audio " + BufferText(*audio);
  return line;
}

}  // namespace splicery
