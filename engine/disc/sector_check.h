// Sector health of a DAT source: which raw sectors are damaged, and how.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes/byte_source.h"

namespace splicery {

// What is wrong with a sector; a sector may have several.
enum SectorFault : unsigned {
  kBrokenSync = 1u << 0,         // the 12-byte sync pattern
  kWrongMode = 1u << 1,          // the mode byte is not 2
  kSubheaderMismatch = 1u << 2,  // the two subheader copies differ
  kEdcMismatch = 1u << 3,        // the user data fails its stored error-detection code
  kIncompleteSector = 1u << 4,   // the source ends inside the sector
};

struct DamagedSector {
  std::int64_t number = 0;  // counted from the first sector, 0 on
  std::int64_t offset = 0;  // of its first byte in the source
  unsigned faults = 0;
};

struct SectorHealth {
  std::vector<DamagedSector> damaged;
  std::int64_t total_sectors = 0;
  // Set when the source could not be read to its end; the counts cover what was read.
  bool read_failed = false;
};

// `retries` more reads of a damaged sector are made before it is counted (a
// drive may read it right another time).
SectorHealth CheckSectorHealth(const ByteSource& source, int retries = 0);

// Reads the sector at `offset` again up to `retries` times while it has
// faults; a read whose check holds replaces `raw`. The faults of what `raw` holds then.
unsigned RereadWhileDamaged(const ByteSource& source, std::int64_t offset, std::uint8_t* raw, unsigned faults,
                            int retries);

// The faults of one raw sector of kRawSectorSize bytes.
unsigned SectorFaults(const std::uint8_t* sector);

// "sync pattern, EDC" and so on.
std::string SectorFaultText(unsigned faults);

// The same in words for a report: "user data fails its check value" and so on.
std::string SectorDamageWords(unsigned faults);

}  // namespace splicery
