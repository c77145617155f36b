// Where a source's MPEG bytes lie: the whole file, or the user data of raw
// sectors from a given offset on. Offsets in the "logical" stream count only
// MPEG bytes, so that packs and packets read the same in both layouts.
#pragma once

#include <cstdint>

#include "disc/cd_sector.h"

namespace splicery {

struct StreamGeometry {
  bool raw_sectors = false;
  std::int64_t first_sector_offset = 0;  // where the first sector's sync pattern starts
  std::int64_t size = 0;                 // of the whole file
};

// The file offset of a logical stream byte.
inline std::int64_t FileOffsetOf(const StreamGeometry& geometry, std::int64_t logical) {
  if (!geometry.raw_sectors) return logical;
  return geometry.first_sector_offset + logical / kSectorUserDataSize * kRawSectorSize + kSectorHeaderSize +
         logical % kSectorUserDataSize;
}

// The logical position of a file offset; an offset in a sector's header or
// trailer maps to the next sector's first user-data byte.
inline std::int64_t LogicalOffsetOf(const StreamGeometry& geometry, std::int64_t file_offset) {
  if (!geometry.raw_sectors) return file_offset;
  if (file_offset <= geometry.first_sector_offset) return 0;
  const std::int64_t from_first = file_offset - geometry.first_sector_offset;
  const std::int64_t sector = from_first / kRawSectorSize;
  const std::int64_t within = from_first % kRawSectorSize - kSectorHeaderSize;
  if (within < 0) return sector * kSectorUserDataSize;
  if (within >= kSectorUserDataSize) return (sector + 1) * kSectorUserDataSize;
  return sector * kSectorUserDataSize + within;
}

// Where a cut that takes the logical byte must start: the byte itself in a
// plain file, the start of its sector in raw sectors.
inline std::int64_t CutOffsetOf(const StreamGeometry& geometry, std::int64_t logical) {
  if (!geometry.raw_sectors) return logical;
  return geometry.first_sector_offset + logical / kSectorUserDataSize * kRawSectorSize;
}

}  // namespace splicery
