// A DAT file read whole: the container header, then raw 2352-byte sectors
// whose user data (bytes 24 to 2347) carry the MPEG stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace splicery::corpus {

class DatFile {
 public:
  static constexpr int kRawSectorSize = 2352;
  static constexpr double kSectorsPerSecond = 75.0;  // as a Video CD plays them
  static constexpr int kUserDataOffset = 24;
  static constexpr int kUserDataSize = 2324;

  // Empty when the file cannot be read or holds no sector sync pattern.
  static std::optional<DatFile> Read(const std::filesystem::path& path);

  // File offset of the first sector's sync pattern.
  int FirstSectorOffset() const { return first_sector_; }
  int SectorCount() const;
  std::span<const std::uint8_t> UserData(int sector) const;
  bool IsEmpty(int sector) const;
  int LeadingEmptySectors() const;
  int TrailingEmptySectors() const;
  // The first sector whose user data begins with a pack start code; -1 when none does.
  int FirstPackSector() const;
  // The user data of every sector from `first` to the last, back to back.
  std::vector<std::uint8_t> UserDataFrom(int first) const;

 private:
  DatFile(std::vector<std::uint8_t> bytes, int first_sector) : bytes_(std::move(bytes)), first_sector_(first_sector) {}

  std::vector<std::uint8_t> bytes_;
  int first_sector_;
};

}  // namespace splicery::corpus
