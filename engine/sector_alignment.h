// Moving file offsets of a DAT source to whole sectors.
#pragma once

#include <cstdint>

#include "extended_real.h"
#include "source_facts.h"
#include "stream_layout.h"

namespace splicery {

// The start of the sector that holds `offset`, counting sectors from the first
// sync pattern. The quotient comes from a multiplication by 1/2352, which
// matches an exact division for every difference below 2^31.
inline std::int32_t SectorStartAtOrBefore(std::int32_t offset) {
  const std::int32_t sectors =
      Truncate(Multiply(static_cast<Extended>(offset) - Facts.DatDataStart, kOneOverSectorSize));
  return Facts.DatDataStart + sectors * kRawSectorSize;
}

}  // namespace splicery
