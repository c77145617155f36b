/*
 * Builds the block sizes and gaps for raw-sector or plain sources, and maps a file offset back to
 * the start of its sector.
 */
#include "faithful/source_layout.h"

#include "disc/cd_sector.h"
#include "faithful/source_reader.h"
#include "numbers/extended_real.h"

namespace splicery {

namespace {

constexpr int kPlainCopyBlockSize = 2048;
// Plain blocks start 2980 bytes apart (3000 - 20).
constexpr int kPlainBlockOverlap = 20;

}  // namespace

// Sectors count from the first sync pattern. The quotient comes from a
// multiplication by 1/2352, which matches an exact division for every
// difference below 2^31.
std::int32_t SourceLayout::SectorStartAtOrBefore(std::int32_t offset) const {
  if (!raw_sectors) return offset;
  // With data_start 44 and offset 5000, 4956 / 2352 truncates to 2, so the sector starts at 44 + 2
  // * 2352 = 4748.
  const std::int32_t sectors = Truncate(Multiply(static_cast<Extended>(offset) - data_start, kOneOverSectorSize));
  return data_start + sectors * kRawSectorSize;
}

SourceLayout RawSectorLayout(std::int32_t data_start) {
  return {.raw_sectors = true,
          .block_size = kSectorUserDataSize,
          .block_gap = kSectorGapSize,
          .sector_lead = kSectorHeaderSize,
          .sector_trailer = kSectorTrailerSize,
          .copy_block = kSectorUserDataSize,
          .data_start = data_start};
}

SourceLayout PlainLayout() {
  return {.raw_sectors = false,
          .block_size = SourceReader::kBufferSize,
          .block_gap = -kPlainBlockOverlap,
          .sector_lead = 0,
          .sector_trailer = 0,
          .copy_block = kPlainCopyBlockSize,
          .data_start = 0};
}

SourceLayout LayoutOf(const SourceFacts& facts) {
  // DatDataStart may still hold an earlier source's offset, so it counts only when IsDat is set.
  return facts.IsDat ? RawSectorLayout(facts.DatDataStart) : PlainLayout();
}

}  // namespace splicery
