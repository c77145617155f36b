// A Video CD kept as a disc image (a CUE sheet or a TOC file with its data
// file), or in a drive libcdio opens by its device, read through libcdio,
// libiso9660 and libvcdinfo: its MPEG tracks, the MPEGAV file each one holds,
// and their entry points.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/dat_container.h"

namespace splicery {

inline constexpr int kSectorsPerSecond = 75;

enum class DiscImageError {
  None,
  Unopenable,  // the image, or a data file it names, cannot be opened or parsed
  Truncated,   // the data ends before a track or a file the disc lists
  NotMode2,    // a track is audio or Mode 1
  NotVideoCd,  // no Video CD information or no MPEG track on the disc
};

struct DiscTrack {
  int number = 0;                  // as on the disc: 2 is the first MPEG track
  std::int64_t first_sector = 0;   // where the table of contents starts the track
  std::int64_t track_sectors = 0;  // to the next track or the end of the disc
  std::string file_name;           // the MPEGAV file on it, "AVSEQ01.DAT"; empty when none
  std::int64_t file_first_sector = 0;
  std::int64_t file_sectors = 0;
  std::array<std::uint8_t, kXaRecordSize> xa_record{};  // from the file's directory entry
  std::vector<std::int64_t> entry_sectors;              // from ENTRIES.VCD
  bool readable = false;                                // the libraries can read the file's sectors in place
};

struct DiscImageOpening;

class DiscImage {
 public:
  // Not thread-safe against other opens: libcdio's log handler is process-wide.
  // The working folder stays as it is.
  static DiscImageOpening Open(const std::string& path);

  const std::vector<DiscTrack>& Tracks() const { return tracks_; }
  const DiscTrack* FindTrack(int number) const;

  // The disc's album name, else its volume label, spaces trimmed; empty when it has neither.
  const std::string& Label() const { return label_; }

  // The file that holds the image's sectors (a CUE sheet's BIN file); empty
  // when the library does not tell.
  std::string DataFile() const;

  // Reads `count` raw 2352-byte sectors from `first` on into `into`; false on failure.
  bool ReadRawSectors(std::int64_t first, std::int64_t count, std::uint8_t* into) const;

  class Reader;

 private:
  DiscImage(std::shared_ptr<Reader> reader, std::vector<DiscTrack> tracks, std::string label)
      : reader_(std::move(reader)), tracks_(std::move(tracks)), label_(std::move(label)) {}

  std::shared_ptr<Reader> reader_;
  std::vector<DiscTrack> tracks_;
  std::string label_;
};

struct DiscImageOpening {
  std::optional<DiscImage> image;  // set when error is None
  DiscImageError error = DiscImageError::None;
  std::string message;  // what went wrong, for the user
};

// "m:ss.ff": minutes, seconds and the sectors left over, 75 to the second.
std::string SectorsAsTime(std::int64_t sectors);

// Whether a path names a drive's device (/dev/sr0), which libcdio opens as it opens an image.
bool IsDiscDevice(const std::string& path);

// Whether a path names a disc image rather than a DAT or MPEG file: by its
// extension, or a drive's device.
bool LooksLikeDiscImage(const std::string& path);

}  // namespace splicery
