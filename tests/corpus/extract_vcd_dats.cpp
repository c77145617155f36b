// Writes the MPEGAV/AVSEQnn.DAT files of a Video CD image (raw 2352-byte
// sectors, as vcdimager writes them) the way copying them from a mounted disc
// gives them: a 44-byte RIFF/CDXA header, then the file's raw sectors.
//
// Usage: extract_vcd_dats IMAGE.bin OUTPUT_FOLDER
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The raw sector is the unit for reading the image and for the output; the 2048-byte logical block
// is the unit in which directory entries count. A file listed with 4096 bytes is two blocks, so 2
// * 2352 = 4704 raw bytes are copied.
constexpr std::size_t kRawSectorSize = 2352;
// A Mode 2 Form 1 sector's 2048 bytes of user data follow sync, header and subheader.
constexpr std::size_t kForm1UserDataOffset = 24;
constexpr std::size_t kLogicalBlockSize = 2048;
constexpr std::uint32_t kPrimaryVolumeDescriptorSector = 16;
// The root directory has its own record inside the volume descriptor, in the same layout as the
// records ReadDirectory walks, so ParseEntry reads both.
constexpr std::size_t kRootRecordOffset = 156;
constexpr std::size_t kDirectoryFlag = 0x02;
// The XA record in a directory entry's system use area.
constexpr std::size_t kXaRecordSize = 14;

// The name is kept as the record stores it, with a file's version suffix such as ";1". xa_record
// is either empty or exactly kXaRecordSize bytes.
struct DirectoryEntry {
  std::string name;
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  bool is_directory = false;
  std::vector<std::uint8_t> xa_record;
};

// The top byte is cast before its shift because a value of 0x80 or more, shifted by 24, would not
// fit the int it is promoted to. The bytes 30 09 00 00 give 0x930, or 2352.
std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}

class RawImage {
 public:
  explicit RawImage(const std::string& path) : file_(path, std::ios::binary) {}
  bool IsOpen() const { return file_.good(); }

  // Returns fewer bytes than asked for when the image ends early, so callers must compare the size
  // they get.
  std::vector<std::uint8_t> RawSectors(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count * kRawSectorSize);
    // The sector number is widened before the multiplication: sector 2,000,000 starts at byte
    // 4,704,000,000, which 32 bits can't hold.
    file_.seekg(static_cast<std::streamoff>(first) * kRawSectorSize);
    file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file_.gcount()));
    // A read that hits the end leaves the stream in a failed state, in which every later seek and
    // read would fail too.
    file_.clear();
    return bytes;
  }

  // Gives bytes 24 to 2071 of the sector, or nothing when the image ends before them, so a result
  // is never a partial block.
  std::vector<std::uint8_t> UserData(std::uint32_t sector) {
    const std::vector<std::uint8_t> raw = RawSectors(sector, 1);
    if (raw.size() < kForm1UserDataOffset + kLogicalBlockSize) return {};
    return {raw.begin() + kForm1UserDataOffset, raw.begin() + kForm1UserDataOffset + kLogicalBlockSize};
  }

 private:
  std::ifstream file_;
};

// Takes all lengths from the record itself, so the pointer must lead to a complete record.
DirectoryEntry ParseEntry(const std::uint8_t* record) {
  DirectoryEntry entry;
  const std::uint8_t record_length = record[0];
  const std::uint8_t name_length = record[32];
  entry.extent = LittleEndian32(record + 2);
  entry.size = LittleEndian32(record + 10);
  entry.is_directory = (record[25] & kDirectoryFlag) != 0;
  entry.name.assign(reinterpret_cast<const char*>(record + 33), name_length);
  // The system use area starts after the name, padded to an even offset.
  const std::size_t system_use = 33 + name_length + (name_length % 2 == 0 ? 1 : 0);
  // A 13-character name such as "AVSEQ01.DAT;1" puts the system use area at 33 + 13 = 46, and 14
  // more bytes need a record length of 60. A 34-byte root record has no room for it, and its
  // xa_record stays empty.
  if (system_use + kXaRecordSize <= record_length) {
    entry.xa_record.assign(record + system_use, record + system_use + kXaRecordSize);
  }
  return entry;
}

// Walks the directory sector by sector, each record's first byte giving the step to the next. A
// sector that can't be read adds no entries.
std::vector<DirectoryEntry> ReadDirectory(RawImage& image, const DirectoryEntry& directory) {
  std::vector<DirectoryEntry> entries;
  // Rounds up: 2048 bytes are one sector, 2049 are two, and an empty directory reads none.
  const std::uint32_t sectors = (directory.size + kLogicalBlockSize - 1) / kLogicalBlockSize;
  for (std::uint32_t s = 0; s < sectors; ++s) {
    const std::vector<std::uint8_t> block = image.UserData(directory.extent + s);
    // Records never cross a sector; a zero length ends the sector's records.
    for (std::size_t at = 0; at < block.size() && block[at] != 0; at += block[at]) {
      entries.push_back(ParseEntry(block.data() + at));
    }
  }
  return entries;
}

// The match is exact, including case and any version suffix. The entry is returned as a copy, so
// it outlives the temporary list main passes in.
std::optional<DirectoryEntry> FindEntry(const std::vector<DirectoryEntry>& entries, const std::string& name) {
  for (const DirectoryEntry& entry : entries) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

// The header Windows puts in front of a Mode 2 file read raw.
std::vector<std::uint8_t> RiffCdxaHeader(std::uint32_t data_size, const std::vector<std::uint8_t>& xa_record) {
  std::vector<std::uint8_t> header;
  PutText(header, "RIFF");
  // The RIFF size counts what follows its own field: 4 bytes for "CDXA", 8 + 16 for the format
  // chunk and 8 for the data chunk's head make 36.
  PutLittleEndian32(header, data_size + 36);
  PutText(header, "CDXA");
  PutText(header, "fmt ");
  PutLittleEndian32(header, 16);
  std::vector<std::uint8_t> format = xa_record;
  // Pads the 14-byte XA record with two zeros. An entry without one gets 16 zeros, so the header
  // is 44 bytes either way.
  format.resize(16, 0);
  header.insert(header.end(), format.begin(), format.end());
  PutText(header, "data");
  PutLittleEndian32(header, data_size);
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: extract_vcd_dats IMAGE.bin OUTPUT_FOLDER\n";
    return 64;
  }
  RawImage image(argv[1]);
  if (!image.IsOpen()) {
    std::cerr << "Can't open " << argv[1] << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> descriptor = image.UserData(kPrimaryVolumeDescriptorSector);
  // The size is tested first, since the bytes read after it exist only in a full block; an image
  // too short for sector 16 ends here.
  if (descriptor.size() < kRootRecordOffset + 34 || descriptor[0] != 1 ||
      std::string(descriptor.begin() + 1, descriptor.begin() + 6) != "CD001") {
    std::cerr << "No ISO 9660 primary volume descriptor in " << argv[1] << "\n";
    return 1;
  }
  const DirectoryEntry root = ParseEntry(descriptor.data() + kRootRecordOffset);
  const std::optional<DirectoryEntry> mpegav = FindEntry(ReadDirectory(image, root), "MPEGAV");
  if (!mpegav || !mpegav->is_directory) {
    std::cerr << "No MPEGAV folder in " << argv[1] << "\n";
    return 1;
  }

  const std::filesystem::path output_folder = argv[2];
  std::filesystem::create_directories(output_folder);
  int written = 0;
  for (const DirectoryEntry& entry : ReadDirectory(image, *mpegav)) {
    // rfind with position 0 tests for the prefix only, without searching the rest of the name.
    if (entry.is_directory || entry.name.rfind("AVSEQ", 0) != 0) continue;
    // Form 2 files list their size in 2048-byte blocks, one per raw sector.
    const std::uint32_t sectors = (entry.size + kLogicalBlockSize - 1) / kLogicalBlockSize;
    const std::vector<std::uint8_t> raw = image.RawSectors(entry.extent, sectors);
    if (raw.size() != sectors * kRawSectorSize) {
      std::cerr << entry.name << " runs past the end of the image\n";
      return 1;
    }
    // Cuts the version off, "AVSEQ01.DAT;1" becoming "AVSEQ01.DAT". Without a semicolon find gives
    // npos, and the whole name is kept.
    const std::string file_name = entry.name.substr(0, entry.name.find(';'));
    std::ofstream out(output_folder / file_name, std::ios::binary | std::ios::trunc);
    const std::vector<std::uint8_t> header = RiffCdxaHeader(static_cast<std::uint32_t>(raw.size()), entry.xa_record);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    if (!out) {
      std::cerr << "Can't write " << (output_folder / file_name) << "\n";
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    std::cerr << "No AVSEQnn.DAT in MPEGAV of " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
