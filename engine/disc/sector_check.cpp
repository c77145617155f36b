/*
 * Walks the raw sectors of a DAT source and lists the ones that fail their own consistency checks.
 * CheckSectorHealth finds the first sector, reads the rest in large blocks and hands each whole
 * sector to SectorFaults, which returns a set of fault bits. A sector with faults goes through
 * RereadWhileDamaged before it is recorded, so the list holds what was still wrong after the last
 * retry. The two text functions turn the same fault bits into names through one shared helper,
 * each with its own table.
 */
#include "disc/sector_check.h"

#include <algorithm>
#include <array>
#include <span>

#include "bytes/populated_buffer.h"
#include "disc/cd_edc.h"
#include "disc/cd_sector.h"
#include "disc/dat_container.h"

namespace splicery {

namespace {

constexpr std::size_t kModeByteOffset = 15;
constexpr std::uint8_t kXaMode = 2;
constexpr std::size_t kSubheaderOffset = 16;
constexpr std::size_t kSubheaderSize = 4;
constexpr std::size_t kSubmodeOffset = kSubheaderOffset + 2;
constexpr std::uint8_t kForm2Bit = 0x20;
// The EDC covers the subheader copies and the user data, and follows them.
constexpr std::size_t kForm1EdcOffset = 2072;
// Counted from the sector start, sync and header included: 16 bytes of sync and header, 8 of
// subheader copies and 2324 of data make 2348. The other form has 2048 bytes of data, hence 2072.
constexpr std::size_t kForm2EdcOffset = 2348;
// Sectors per read: about 256 KiB, which stay in the processor's cache
// between the read and the check.
constexpr std::size_t kSectorsPerRead = 112;

std::uint32_t StoredEdc(const std::uint8_t* at) {
  // Little-endian: the bytes 78 56 34 12 give 0x12345678. The top byte is widened to unsigned
  // first, since shifting an int by 24 could reach its sign bit.
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

// Runs every check even after one fails, so the result can combine several bits. The pointer must
// have a full raw sector behind it, because the check value is read near its end.
unsigned SectorFaults(const std::uint8_t* sector) {
  unsigned faults = 0;
  if (!std::equal(kCdSyncPattern.begin(), kCdSyncPattern.end(), sector)) faults |= kBrokenSync;
  if (sector[kModeByteOffset] != kXaMode) faults |= kWrongMode;
  const std::uint8_t* subheader = sector + kSubheaderOffset;
  // The second copy directly follows the first, so bytes 16 to 19 are compared with bytes 20 to
  // 23.
  if (!std::equal(subheader, subheader + kSubheaderSize, subheader + kSubheaderSize)) faults |= kSubheaderMismatch;
  // The form is taken from the first subheader copy alone. If that bit is damaged, the check value
  // is looked for at the wrong offset, so an EDC fault may come with the subheader one.
  const std::size_t edc_offset = (sector[kSubmodeOffset] & kForm2Bit) ? kForm2EdcOffset : kForm1EdcOffset;
  const std::uint32_t stored = StoredEdc(sector + edc_offset);
  // A zero EDC means the writer did not compute one.
  if (stored != 0 && CdEdc({subheader, edc_offset - kSubheaderOffset}) != stored) faults |= kEdcMismatch;
  return faults;
}

unsigned RereadWhileDamaged(const ByteSource& source, std::int64_t offset, std::uint8_t* raw, unsigned faults,
                            int retries) {
  std::array<std::uint8_t, kRawSectorSize> again;
  // A short read or a read with faults uses up a retry and leaves `raw` and `faults` as they were.
  // The returned faults therefore describe the bytes still in `raw`, never those of a failed
  // attempt.
  for (int retry = 0; faults != 0 && retry < retries; ++retry) {
    if (source.ReadAt(offset, again) != again.size() || SectorFaults(again.data()) != 0) continue;
    std::copy(again.begin(), again.end(), raw);
    faults = 0;
  }
  return faults;
}

SectorHealth CheckSectorHealth(const ByteSource& source, int retries) {
  SectorHealth health;
  // No bigger than the source: a small source is checked without a whole read to clear.
  const PopulatedBuffer buffer = PopulatedBuffer::Require(
      static_cast<std::size_t>(std::min<std::int64_t>(kSectorsPerRead * kRawSectorSize, source.Size())));
  // The head is read into the same buffer as the sectors, so kFirstSectorSearchLimit must not
  // exceed the block size of kSectorsPerRead sectors.
  const std::size_t head_wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(source.Size(), kFirstSectorSearchLimit));
  const std::size_t head = source.ReadAt(0, buffer.Bytes().first(head_wanted));
  if (head != head_wanted) {
    health.read_failed = true;
    return health;
  }
  const std::int64_t first = FirstSectorOffset(buffer.Bytes().first(head));
  const std::int64_t bytes = std::max<std::int64_t>(source.Size() - first, 0);
  // Rounded up so that a cut-off last sector counts: 5000 bytes after `first` give (5000 + 2351) /
  // 2352 = 3 sectors, the third holding only 296 bytes.
  health.total_sectors = (bytes + kRawSectorSize - 1) / kRawSectorSize;

  std::int64_t sector = 0;
  while (sector < health.total_sectors) {
    const std::int64_t offset = first + sector * kRawSectorSize;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(buffer.size(), source.Size() - offset));
    const std::size_t got = source.ReadAt(offset, buffer.Bytes().first(wanted));
    // Damage found in earlier blocks stays in the result; nothing from this block is checked.
    if (got != wanted) {
      health.read_failed = true;
      break;
    }
    const std::size_t whole = got / kRawSectorSize;
    for (std::size_t n = 0; n < whole; ++n, ++sector) {
      std::uint8_t* raw = buffer.data() + n * kRawSectorSize;
      const std::int64_t at = offset + static_cast<std::int64_t>(n * kRawSectorSize);
      unsigned faults = SectorFaults(raw);
      // A good reread overwrites the sector in the buffer and clears its faults, so a sector that
      // reads well on a later try is not listed.
      if (faults != 0) faults = RereadWhileDamaged(source, at, raw, faults, retries);
      if (faults != 0) health.damaged.push_back({sector, at, faults});
    }
    const std::size_t at = whole * kRawSectorSize;
    // A full block is a whole number of sectors, so bytes are left over only where the source
    // ends. Counting them as a sector also ends the loop: with fewer than 2352 bytes left, `whole`
    // is 0 and nothing else would move `sector` on.
    if (at < got) {
      health.damaged.push_back({sector, offset + static_cast<std::int64_t>(at), kIncompleteSector});
      ++sector;
    }
  }
  return health;
}

namespace {

using FaultNames = std::array<std::pair<SectorFault, const char*>, 5>;

// Names come out in table order, and no faults give an empty text. For example, kBrokenSync |
// kEdcMismatch is 9 and gives "sync pattern, EDC" with the first table. The array size is fixed at
// five, so a new fault needs a larger size and an entry in both tables.
std::string JoinedNames(unsigned faults, const FaultNames& names) {
  std::string text;
  for (const auto& [fault, name] : names) {
    if ((faults & fault) == 0) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

std::string SectorFaultText(unsigned faults) {
  static constexpr FaultNames kNames = {{
      {kBrokenSync, "sync pattern"},
      {kWrongMode, "mode byte"},
      {kSubheaderMismatch, "subheader copies differ"},
      {kEdcMismatch, "EDC"},
      {kIncompleteSector, "incomplete sector"},
  }};
  return JoinedNames(faults, kNames);
}

std::string SectorDamageWords(unsigned faults) {
  static constexpr FaultNames kWords = {{
      {kBrokenSync, "sync pattern broken"},
      {kWrongMode, "mode byte is not 2"},
      {kSubheaderMismatch, "subheader copies differ"},
      {kEdcMismatch, "user data fails its check value"},
      {kIncompleteSector, "sector cut short"},
  }};
  return JoinedNames(faults, kWords);
}

}  // namespace splicery
