/*
 * Finds the raw sectors in a file held whole in memory and reads their user data by sector number.
 * Read locates the first sync pattern, and later positions are reckoned from that offset in steps
 * of kRawSectorSize, without looking at sync bytes again. Sector numbers start at 0 and are not
 * checked, so callers must stay below SectorCount. Spans from UserData point into the object's own
 * bytes and must not outlive it.
 */
#include "dat_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "whole_file.h"

namespace splicery::corpus {

namespace {

constexpr std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::array<std::uint8_t, 4> kPackStart = {0x00, 0x00, 0x01, 0xBA};
// Where a copy of a disc file may put its first sector: after a small container header.
constexpr std::size_t kFirstSectorSearchLimit = 2988;

}  // namespace

std::optional<DatFile> DatFile::Read(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes = ReadWholeFile<std::vector<std::uint8_t>>(path);
  // Adding the pattern's 12 bytes lets a match start as late as offset 2988; a shorter file is
  // searched to its end.
  const auto search_end =
      bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kFirstSectorSearchLimit + kSync.size()));
  const auto sync = std::search(bytes.begin(), search_end, kSync.begin(), kSync.end());
  if (sync == search_end) return std::nullopt;
  const int first_sector = static_cast<int>(sync - bytes.begin());
  return DatFile(std::move(bytes), first_sector);
}

// A partial sector at the end is not counted: 5000 bytes from the first sync on make 2 sectors,
// with 296 bytes left over.
int DatFile::SectorCount() const { return static_cast<int>((bytes_.size() - first_sector_) / kRawSectorSize); }

std::span<const std::uint8_t> DatFile::UserData(int sector) const {
  // With the first sector at offset 44, sector 2 has its user data at 44 + 2 * 2352 + 24 = 4772.
  return {bytes_.data() + first_sector_ + static_cast<std::size_t>(sector) * kRawSectorSize + kUserDataOffset,
          static_cast<std::size_t>(kUserDataSize)};
}

bool DatFile::IsEmpty(int sector) const {
  const auto data = UserData(sector);
  return std::all_of(data.begin(), data.end(), [](std::uint8_t byte) { return byte == 0; });
}

int DatFile::LeadingEmptySectors() const {
  int count = 0;
  while (count < SectorCount() && IsEmpty(count)) ++count;
  return count;
}

// When every sector is empty, this and LeadingEmptySectors both give SectorCount, so their sum can
// exceed the number of sectors.
int DatFile::TrailingEmptySectors() const {
  int count = 0;
  while (count < SectorCount() && IsEmpty(SectorCount() - 1 - count)) ++count;
  return count;
}

int DatFile::FirstPackSector() const {
  for (int sector = 0; sector < SectorCount(); ++sector) {
    const auto data = UserData(sector);
    if (std::equal(kPackStart.begin(), kPackStart.end(), data.begin())) return sector;
  }
  return -1;
}

std::vector<std::uint8_t> DatFile::UserDataFrom(int first) const {
  std::vector<std::uint8_t> stream;
  for (int sector = first; sector < SectorCount(); ++sector) {
    const auto data = UserData(sector);
    stream.insert(stream.end(), data.begin(), data.end());
  }
  return stream;
}

}  // namespace splicery::corpus
