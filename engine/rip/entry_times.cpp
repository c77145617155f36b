/*
 * See gathers video time stamps while the output's sectors go by, and Milliseconds works out the
 * times from them, so it is called after the last sector was fed.
 */
#include "rip/entry_times.h"

#include <algorithm>

#include "disc/disc_image.h"
#include "mpeg/pack_packets.h"

namespace splicery {

namespace {

constexpr std::uint8_t kFirstVideoStream = 0xE0;
constexpr std::uint8_t kLastVideoStream = 0xEF;
constexpr std::uint64_t kTicksPerMillisecond = 90;
// MPEG time stamps have 33 bits and start again from 0 after that.
constexpr std::uint64_t kStampWrap = std::uint64_t{1} << 33;

// The first video time stamp in a sector's pack; none when it has none.
std::optional<std::uint64_t> VideoStamp(std::span<const std::uint8_t> user_data) {
  const std::optional<PackSpan> pack = ParsePack(user_data, true);
  if (!pack) return std::nullopt;
  for (const PacketSpan& packet : pack->packets) {
    if (packet.stream_code >= kFirstVideoStream && packet.stream_code <= kLastVideoStream && packet.pts) {
      return packet.pts;
    }
  }
  return std::nullopt;
}

}  // namespace

EntryTimes::EntryTimes(std::vector<std::int64_t> entry_sectors, std::int64_t first_output_sector)
    : entry_sectors_(std::move(entry_sectors)),
      first_output_sector_(first_output_sector),
      entry_stamps_(entry_sectors_.size()) {}

void EntryTimes::See(std::int64_t sector, std::span<const std::uint8_t> user_data) {
  const bool entry = std::find(entry_sectors_.begin(), entry_sectors_.end(), sector) != entry_sectors_.end();
  // Sectors are parsed one by one until the first stamp turns up; from then on only entry sectors
  // are.
  if (first_stamp_ && !entry) return;
  const std::optional<std::uint64_t> stamp = VideoStamp(user_data);
  if (!first_stamp_) first_stamp_ = stamp;
  // Goes through the whole list because two entries may name the same sector.
  for (std::size_t n = 0; n < entry_sectors_.size(); ++n) {
    if (entry_sectors_[n] == sector) entry_stamps_[n] = stamp;
  }
}

std::vector<std::int64_t> EntryTimes::Milliseconds() const {
  std::vector<std::int64_t> times;
  for (std::size_t n = 0; n < entry_sectors_.size(); ++n) {
    if (first_stamp_ && entry_stamps_[n]) {
      // Adding the wrap first keeps the difference right across it: from 2^33 - 900 to 900 is 1800
      // ticks, 20 ms.
      const std::uint64_t ticks = (*entry_stamps_[n] + kStampWrap - *first_stamp_) % kStampWrap;
      times.push_back(static_cast<std::int64_t>((ticks + kTicksPerMillisecond / 2) / kTicksPerMillisecond));
      continue;
    }
    const std::int64_t sectors = std::max<std::int64_t>(entry_sectors_[n] - first_output_sector_, 0);
    // Half the divisor rounds to the nearest: 2 sectors give 2037 / 75 = 27 ms.
    times.push_back((sectors * 1000 + kSectorsPerSecond / 2) / kSectorsPerSecond);
  }
  return times;
}

}  // namespace splicery
