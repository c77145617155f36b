/*
 * Tests raw CD-ROM XA sectors for damage and reports each damaged one by number, file offset and a
 * set of fault bits. CheckSectorHealth finds the first sector, then reads the source in large
 * blocks and hands them to CheckRun, which calls SectorFaults on each sector. Big blocks are split
 * between this thread and a second one, and the results are joined in sector order.
 * SectorFaultText turns the bits into words.
 */
#include "sector_check.h"

#include <algorithm>
#include <array>
#include <future>
#include <span>

#include "cd_edc.h"
#include "dat_container.h"
#include "stream_layout.h"

namespace splicery {

namespace {

// Twelve sync bytes and three address bytes come before the mode byte.
constexpr std::size_t kModeByteOffset = 15;
constexpr std::uint8_t kXaMode = 2;
// The four subheader bytes at 16 are repeated at 20, and user data starts at 24.
constexpr std::size_t kSubheaderOffset = 16;
constexpr std::size_t kSubheaderSize = 4;
constexpr std::size_t kSubmodeOffset = kSubheaderOffset + 2;
constexpr std::uint8_t kForm2Bit = 0x20;
// The EDC covers the subheader copies and the user data, and follows them.
constexpr std::size_t kForm1EdcOffset = 2072;
// These are the last four bytes of a 2352-byte sector, so SectorFaults needs a whole raw sector
// behind its pointer.
constexpr std::size_t kForm2EdcOffset = 2348;
// Sectors per read: about four megabytes, so a check runs at the speed of the disk.
constexpr std::size_t kSectorsPerRead = 1792;
// A read with at least this many sectors is checked in two halves at once:
// the EDC costs more than reading from the page cache.
constexpr std::size_t kSectorsWorthASecondThread = 256;

// Least significant byte first: 78 56 34 12 reads as 0x12345678. The top byte is widened to
// unsigned before its shift, since 0x80 shifted by 24 does not fit in a signed int.
std::uint32_t StoredEdc(const std::uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Declared ahead because CheckSectorHealth uses it before its definition.
std::vector<DamagedSector> CheckRun(const std::uint8_t* bytes, std::size_t sectors, std::int64_t first_number,
                                    std::int64_t first_offset);

}  // namespace

// Tests do not stop at the first fault, so one sector can carry several bits; zero means none was
// found.
unsigned SectorFaults(const std::uint8_t* sector) {
  unsigned faults = 0;
  if (!std::equal(kCdSyncPattern.begin(), kCdSyncPattern.end(), sector)) faults |= kBrokenSync;
  if (sector[kModeByteOffset] != kXaMode) faults |= kWrongMode;
  const std::uint8_t* subheader = sector + kSubheaderOffset;
  if (!std::equal(subheader, subheader + kSubheaderSize, subheader + kSubheaderSize)) faults |= kSubheaderMismatch;
  // The form is taken from the first subheader copy even when the copies differ. A flipped form
  // bit moves the EDC to the other form's place, so such a sector can show an EDC fault as well.
  const std::size_t edc_offset = (sector[kSubmodeOffset] & kForm2Bit) ? kForm2EdcOffset : kForm1EdcOffset;
  const std::uint32_t stored = StoredEdc(sector + edc_offset);
  // A zero EDC means the writer did not compute one.
  if (stored != 0 && CdEdc({subheader, edc_offset - kSubheaderOffset}) != stored) faults |= kEdcMismatch;
  return faults;
}

// A short read sets read_failed and ends the check; damage found up to then stays in the result.
SectorHealth CheckSectorHealth(const ByteSource& source) {
  SectorHealth health;
  // No bigger than the source: a small source is checked without a megabyte to clear.
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::int64_t>(kSectorsPerRead * kRawSectorSize, source.Size())));
  // The head is read into the same buffer, so the search limit must not exceed the buffer's full
  // size of 1792 * 2352 = 4,214,784 bytes.
  const std::size_t head_wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(source.Size(), kFirstSectorSearchLimit));
  const std::size_t head = source.ReadAt(0, std::span(buffer).first(head_wanted));
  if (head != head_wanted) {
    health.read_failed = true;
    return health;
  }
  const std::int64_t first = FirstSectorOffset(std::span(buffer).first(head));
  const std::int64_t bytes = std::max<std::int64_t>(source.Size() - first, 0);
  // Rounded up so that a cut-off last sector counts: 5000 bytes give 3, two whole sectors and 296
  // bytes over.
  health.total_sectors = (bytes + kRawSectorSize - 1) / kRawSectorSize;

  std::int64_t sector = 0;
  while (sector < health.total_sectors) {
    const std::int64_t offset = first + sector * kRawSectorSize;
    // The buffer holds a whole number of sectors unless the entire source fits in it, so a partial
    // sector can only turn up at the end.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(buffer.size(), source.Size() - offset));
    const std::size_t got = source.ReadAt(offset, std::span(buffer).first(wanted));
    if (got != wanted) {
      health.read_failed = true;
      break;
    }
    const std::size_t whole = got / kRawSectorSize;
    // 256 sectors split into 128 and 128, while 255 stay on this thread.
    const std::size_t half = whole >= kSectorsWorthASecondThread ? whole / 2 : whole;
    std::future<std::vector<DamagedSector>> later;
    if (half < whole) {
      later = std::async(std::launch::async, CheckRun, buffer.data() + half * kRawSectorSize, whole - half,
                         sector + static_cast<std::int64_t>(half),
                         offset + static_cast<std::int64_t>(half * kRawSectorSize));
    }
    const std::vector<DamagedSector> early = CheckRun(buffer.data(), half, sector, offset);
    health.damaged.insert(health.damaged.end(), early.begin(), early.end());
    // Waiting here keeps the list in sector order and ensures the second thread is done with the
    // buffer before the next read overwrites it.
    if (later.valid()) {
      const std::vector<DamagedSector> rest = later.get();
      health.damaged.insert(health.damaged.end(), rest.begin(), rest.end());
    }
    sector += static_cast<std::int64_t>(whole);
    const std::size_t at = whole * kRawSectorSize;
    if (at < got) {
      // At this point the sector number is already that of the partial one. Counting it brings the
      // loop to its total and ends it.
      health.damaged.push_back({sector, offset + static_cast<std::int64_t>(at), kIncompleteSector});
      ++sector;
    }
  }
  return health;
}

namespace {

// The number and offset given are those of the first sector in the run. It only reads the bytes
// and returns its own list, which lets two runs work on one buffer at once.
std::vector<DamagedSector> CheckRun(const std::uint8_t* bytes, std::size_t sectors, std::int64_t first_number,
                                    std::int64_t first_offset) {
  std::vector<DamagedSector> damaged;
  for (std::size_t n = 0; n < sectors; ++n) {
    const unsigned faults = SectorFaults(bytes + n * kRawSectorSize);
    if (faults != 0) {
      damaged.push_back({first_number + static_cast<std::int64_t>(n),
                         first_offset + static_cast<std::int64_t>(n * kRawSectorSize), faults});
    }
  }
  return damaged;
}

}  // namespace

// Names follow the table's order, whatever the bits' values: a wrong mode with a bad EDC gives
// "mode byte, EDC". No faults give an empty text.
std::string SectorFaultText(unsigned faults) {
  static constexpr std::array<std::pair<SectorFault, const char*>, 5> kNames = {{
      {kBrokenSync, "sync pattern"},
      {kWrongMode, "mode byte"},
      {kSubheaderMismatch, "subheader copies differ"},
      {kEdcMismatch, "EDC"},
      {kIncompleteSector, "incomplete sector"},
  }};
  std::string text;
  for (const auto& [fault, name] : kNames) {
    if ((faults & fault) == 0) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace splicery
