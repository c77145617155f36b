// How the MPEG stream lies in the source file: in the user data of raw
// sectors (a DAT file) or as plain bytes. Chosen once from the facts; every
// step that reads or copies the source asks it instead of the kind.
#pragma once

#include <cstdint>

#include "faithful/source_facts.h"

namespace splicery {

struct SourceLayout {
  bool raw_sectors = false;
  // What the analysis and the locator read at a time: one sector's user data
  // (the locator reads it from the sector's start), or a work buffer's worth.
  int block_size = 0;
  // From the end of one analysis block to the start of the next: over a
  // sector's trailer and the next one's header, or back so that plain blocks
  // overlap and a header cut by a block end is seen whole in the next.
  int block_gap = 0;
  // Bytes in front of and behind the stream bytes of every sector.
  int sector_lead = 0;
  int sector_trailer = 0;
  // Stream bytes the copy takes per block.
  int copy_block = 0;
  // File offset of the first sector.
  std::int32_t data_start = 0;

  // The start of the sector that holds `offset`; plain offsets stay as they are.
  std::int32_t SectorStartAtOrBefore(std::int32_t offset) const;
};

SourceLayout RawSectorLayout(std::int32_t data_start);
SourceLayout PlainLayout();
SourceLayout LayoutOf(const SourceFacts& facts);

}  // namespace splicery
