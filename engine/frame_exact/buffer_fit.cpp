#include "frame_exact/buffer_fit.h"

#include <algorithm>
#include <cmath>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Rounding of whole ticks and bytes: a delay this close to its bound is within it.
constexpr double kTickSlack = 2.0;
// 0xFFFF means a variable rate.
constexpr double kLargestDelay = 0xFFFE;

// The stuffing that leaves the next picture its delay, put where it is
// decoded soonest: in the earliest pictures whose stuffing still lets each
// picture after them come whole in time. Stuffing decoded sooner leaves the
// buffer sooner.
void SpreadClosingStuffing(std::size_t bytes, const VideoBuffer& buffer, BufferFit& fit) {
  const std::size_t count = fit.delays.size();
  for (std::size_t j = 0; j < count && bytes > 0; ++j) {
    std::size_t taken = bytes;
    for (std::size_t k = j + 1; k < count; ++k) {
      const double spare = std::max(0.0, fit.delays[k] - buffer.picture_ticks);
      taken = std::min(taken, static_cast<std::size_t>(std::floor(buffer.Bits(spare) / 8.0)));
    }
    fit.stuffing[j] += taken;
    for (std::size_t k = j + 1; k < count; ++k) fit.delays[k] -= buffer.Ticks(8.0 * static_cast<double>(taken));
    bytes -= taken;
  }
}

}  // namespace

double VideoBuffer::MaxDelay() const { return Ticks(buffer_bits); }
double VideoBuffer::Ticks(double bits) const { return bits * kTicksPerSecond / bit_rate; }
double VideoBuffer::Bits(double ticks) const { return ticks * bit_rate / kTicksPerSecond; }

std::optional<BufferFit> FitBuffer(const std::vector<std::size_t>& sizes, double first_delay,
                                   std::optional<double> next_delay, const VideoBuffer& buffer) {
  if (buffer.bit_rate <= 0 || buffer.picture_ticks <= 0) return std::nullopt;
  const double highest = std::min(buffer.MaxDelay(), kLargestDelay);
  BufferFit fit;
  double delay = std::min(first_delay, highest);
  for (const std::size_t size : sizes) {
    fit.delays.push_back(delay);
    double next = delay + buffer.picture_ticks - buffer.Ticks(8.0 * static_cast<double>(size));
    // The picture must have come whole when it is decoded.
    if (next < buffer.picture_ticks - kTickSlack) return std::nullopt;
    std::size_t stuffing = 0;
    if (next > highest) {
      stuffing = static_cast<std::size_t>(std::ceil(buffer.Bits(next - highest) / 8.0));
      next -= buffer.Ticks(8.0 * static_cast<double>(stuffing));
    }
    fit.stuffing.push_back(stuffing);
    delay = next;
  }
  if (next_delay && !sizes.empty()) {
    if (delay < *next_delay - kTickSlack) return std::nullopt;
    const auto more = static_cast<std::size_t>(std::floor(buffer.Bits(delay - *next_delay) / 8.0 + 1e-9));
    SpreadClosingStuffing(more, buffer, fit);
    delay -= buffer.Ticks(8.0 * static_cast<double>(more));
  }
  fit.next_delay = delay;
  return fit;
}

std::uint16_t VbvDelayField(double ticks) {
  return static_cast<std::uint16_t>(std::clamp(std::llround(ticks), 0LL, static_cast<long long>(kLargestDelay)));
}

}  // namespace splicery
