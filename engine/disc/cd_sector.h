// Byte layout of a raw CD-ROM XA sector as a Video CD's DAT file holds it.
#pragma once

#include <array>
#include <cstdint>

namespace splicery {

// A raw CD-ROM XA Mode 2 Form 2 sector.
inline constexpr int kRawSectorSize = 2352;
inline constexpr int kSectorHeaderSize = 24;  // sync, address header, subheader
inline constexpr int kSectorUserDataSize = 2324;
inline constexpr int kSectorTrailerSize = 4;  // error-detection code
// From the end of one sector's user data to the start of the next one's.
inline constexpr int kSectorGapSize = kSectorTrailerSize + kSectorHeaderSize;
// From the start of one user-data area to the start of the next sector.
inline constexpr int kSectorStepFromUserData = kSectorUserDataSize + kSectorTrailerSize;

inline constexpr std::array<std::uint8_t, 12> kCdSyncPattern = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

}  // namespace splicery
