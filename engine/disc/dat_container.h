// The container a DAT file copied from a Video CD comes in: a 44-byte
// RIFF/CDXA header in front of the file's raw sectors.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace splicery {

inline constexpr int kRiffCdxaHeaderSize = 44;
// The XA record of the file's directory entry, copied into the header.
inline constexpr int kXaRecordSize = 14;
// How far into a file its first sector's sync pattern is looked for.
inline constexpr int kFirstSectorSearchLimit = 3000;

using RiffCdxaHeader = std::array<std::uint8_t, kRiffCdxaHeaderSize>;

// The header of a file with `data_size` bytes of raw sectors and the given XA record.
RiffCdxaHeader MakeRiffCdxaHeader(std::uint32_t data_size, const std::array<std::uint8_t, kXaRecordSize>& xa_record);

// Where the raw sectors begin in a file whose first bytes are `head`: after a
// RIFF/CDXA header when there is one (so a damaged first sync pattern still
// counts as sector 0), else at the first sync pattern, else at the start.
std::int64_t FirstSectorOffset(std::span<const std::uint8_t> head);

}  // namespace splicery
