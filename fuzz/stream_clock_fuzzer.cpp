// Fuzzes the model of the system target decoder that `verify` runs: the input
// is a plain program stream. Whatever the bytes, the model reads within them,
// ends, and its report agrees with itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes/quiet_host.h"
#include "clock/stream_verification.h"
#include "scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace splicery;
  const fuzz::ScratchSource file(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::unique_ptr<ByteSource> source = file.Open();
  QuietHost host;
  const ClockReport report = VerifyStream(*source, {false, 0, static_cast<std::int64_t>(size)}, host);
  if (static_cast<std::int64_t>(report.findings.size()) > report.Faults()) {
    fuzz::Violated("more findings kept than counted");
  }
  for (const StreamClockSummary& stream : report.streams) {
    if (stream.stamped > stream.units || stream.late > stream.units || stream.peak < 0) {
      fuzz::Violated("a stream's summary disagrees with itself");
    }
  }
  return 0;
}
