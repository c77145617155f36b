/*
 * Opens a Video CD image or drive through libcdio and libvcdinfo and describes its MPEG tracks,
 * then serves raw sector reads from it. Opening probes the track table with a short-lived handle,
 * opens the Video CD information, matches MPEGAV files to tracks, adds entry points and test-reads
 * each file. A step that can fail returns either its result or a finished DiscImageOpening, which
 * is passed on as it is. What remains afterwards is a Reader that owns the library object, is
 * shared by copies of the DiscImage and lets one read through at a time.
 */
#include "disc/disc_image.h"

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <libvcd/info.h>
#include <libvcd/logging.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <variant>

#include "disc/cd_sector.h"
#include "disc/toc_full_paths.h"

namespace splicery {

namespace {

constexpr const char* kMpegFolder = "/MPEGAV/";
constexpr std::string_view kMpegFilePrefix = "AVSEQ";
constexpr std::int64_t kLogicalBlockSize = 2048;
// Sector addresses in a raw sector's header count from the start of the two-second lead-in.
constexpr std::int64_t kAddressOffset = 150;
// The address bytes come straight after the 12-byte sync pattern.
constexpr std::size_t kAddressOffsetInSector = 12;
// libcdio reads at most this many sectors in one call without trouble.
constexpr std::int64_t kSectorsPerLibraryRead = 256;

// libcdio and libvcdinfo report problems through process-wide log handlers
// that print to standard error; while one of these lives, their messages are
// kept instead, and the first, which names the cause, can go into an error.
class LibraryMessages {
 public:
  // Clearing the message keeps an earlier operation's complaint out of this one's error.
  // Reader::Read creates a second instance while the one in Open is alive: the handlers nest,
  // because each instance puts back what it found, but the message is shared and gets cleared, so
  // Detail() has to be used before such a read.
  LibraryMessages() : previous_cdio_(cdio_log_set_handler(&KeepCdio)), previous_vcd_(vcd_log_set_handler(&KeepVcd)) {
    first_message_.clear();
  }
  ~LibraryMessages() {
    cdio_log_set_handler(previous_cdio_);
    vcd_log_set_handler(previous_vcd_);
  }
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

  // Static, so the steps of Open can append it to an error without being handed the instance. It
  // gives an empty string when nothing was kept, so the caller's sentence stays whole.
  static std::string Detail() { return first_message_.empty() ? std::string() : " (" + first_message_ + ")"; }

 private:
  static void KeepCdio(cdio_log_level_t level, const char message[]) {
    if (level >= CDIO_LOG_WARN && first_message_.empty()) first_message_ = message;
  }
  static void KeepVcd(vcd_log_level_t level, const char message[]) {
    if (level >= VCD_LOG_WARN && first_message_.empty()) first_message_ = message;
  }

  // One string per thread, although the handlers are process-wide: a message goes to the thread
  // whose library call raised it.
  static inline thread_local std::string first_message_;
  cdio_log_handler_t previous_cdio_;
  vcd_log_handler_t previous_vcd_;
};

struct CdioCloser {
  void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

struct FileListCloser {
  void operator()(CdioList_t* list) const { iso9660_filelist_free(list); }
};
using FileList = std::unique_ptr<CdioList_t, FileListCloser>;

// Keeps the leading dot, so "DISC.CUE" gives ".cue". Taking each character as unsigned char
// matters, because std::tolower is undefined for negative values other than EOF.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

DiscImageOpening Failure(DiscImageError error, std::string message) {
  return {std::nullopt, error, std::move(message)};
}

// Worded to follow "Track 2 of ... is " in the error for a track that is not TRACK_FORMAT_XA.
const char* TrackFormatName(track_format_t format) {
  switch (format) {
    case TRACK_FORMAT_AUDIO:
      return "an audio track";
    case TRACK_FORMAT_DATA:
      return "a Mode 1 track";
    default:
      return "not a Mode 2 track";
  }
}

struct MpegFile {
  std::string name;
  std::int64_t first_sector = 0;
  std::int64_t sectors = 0;
  std::array<std::uint8_t, kXaRecordSize> xa_record{};
};

// A folder that can't be listed gives an empty list, not an error; Open turns that into
// NotVideoCd. Sizes are rounded up to whole blocks, so 2049 bytes count as two sectors.
std::vector<MpegFile> MpegFiles(CdIo_t* cdio) {
  std::vector<MpegFile> files;
  const FileList list(iso9660_fs_readdir(cdio, kMpegFolder));
  if (!list) return files;
  for (CdioListNode_t* node = _cdio_list_begin(list.get()); node; node = _cdio_list_node_next(node)) {
    const auto* entry = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
    const std::string name(entry->filename);
    // rfind with position 0 matches only at the start of the name, so the prefix elsewhere in a
    // name does not count.
    if (entry->type != iso9660_stat_s::_STAT_FILE || name.rfind(kMpegFilePrefix, 0) != 0) continue;
    MpegFile file;
    // ISO 9660 names can end in a version: "AVSEQ01.DAT;1" becomes "AVSEQ01.DAT". Without a
    // semicolon, find returns npos and the whole name is kept.
    file.name = name.substr(0, name.find(';'));
    file.first_sector = entry->lsn;
    // A Form 2 file lists its size in 2048-byte blocks, one for each raw sector.
    file.sectors = (static_cast<std::int64_t>(entry->size) + kLogicalBlockSize - 1) / kLogicalBlockSize;
    // Without XA attributes the record keeps its zeros, and those go into the DAT header later.
    if (entry->b_xa) {
      const auto* xa = reinterpret_cast<const std::uint8_t*>(&entry->xa);
      std::copy(xa, xa + kXaRecordSize, file.xa_record.begin());
    }
    files.push_back(file);
  }
  return files;
}

// Puts one decimal digit in each half of the byte, so 59 becomes 0x59. The value must lie between
// 0 and 99.
std::uint8_t Bcd(std::int64_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

// Whether a raw sector read for `sector` is that sector: a sector with an
// intact sync pattern carries its own address, so a read that lands elsewhere
// shows; a damaged sector is taken as it is.
bool ReadLandedOn(const std::uint8_t* raw, std::int64_t sector) {
  if (!std::equal(kCdSyncPattern.begin(), kCdSyncPattern.end(), raw)) return true;
  // The address is minutes, seconds and frames in BCD. Sector 16 has address 166: 0 minutes, 2
  // seconds and 16 frames, so the bytes expected are 00 02 16.
  const std::int64_t address = sector + kAddressOffset;
  const std::uint8_t expected[3] = {Bcd(address / (60 * kSectorsPerSecond)), Bcd(address / kSectorsPerSecond % 60),
                                    Bcd(address % kSectorsPerSecond)};
  return std::equal(expected, expected + 3, raw + kAddressOffsetInSector);
}

}  // namespace

// Owns info_ and closes it once, which is why copying is ruled out. cdio_ is borrowed from info_
// and must not be destroyed separately or used after the Reader is gone.
class DiscImage::Reader {
 public:
  explicit Reader(vcdinfo_obj_t* info) : info_(info), cdio_(vcdinfo_get_cd_image(info)) {}
  ~Reader() { vcdinfo_close(info_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  CdIo_t* Cdio() const { return cdio_; }

  // The file the sectors are read from; empty when the library does not say.
  std::string DataFile() const {
    const char* name = cdio_get_arg(cdio_, "source");
    return name ? name : "";
  }

  // Splits a long read into batches: 600 sectors become 256, 256 and 88. When a batch fails the
  // result is false, though earlier batches are already in the buffer. A count of zero succeeds
  // without a library call.
  bool Read(std::int64_t first, std::int64_t count, std::uint8_t* into) {
    // The lock is taken before the log handlers are swapped, and destructors run in reverse, so
    // the handlers are back in place before another read on this Reader can swap them.
    const std::lock_guard lock(mutex_);
    const LibraryMessages quiet;
    while (count > 0) {
      const std::int64_t now = std::min(count, kSectorsPerLibraryRead);
      // The audio call delivers all 2352 bytes of a sector, sync pattern and header included,
      // which both ReadLandedOn and the DAT form need.
      if (cdio_read_audio_sectors(cdio_, into, static_cast<lsn_t>(first), static_cast<std::uint32_t>(now)) !=
          DRIVER_OP_SUCCESS) {
        return false;
      }
      first += now;
      count -= now;
      into += now * kRawSectorSize;
    }
    return true;
  }

 private:
  vcdinfo_obj_t* info_;
  CdIo_t* cdio_;
  std::mutex mutex_;
};

namespace {

// The track numbers and the end of the data, as the image's table of contents gives them.
struct TrackSpan {
  driver_id_t driver = DRIVER_UNKNOWN;
  track_t first = 0;
  track_t last = 0;
  // Exclusive: a track may not start at this sector, while a file may end right before it.
  lsn_t end_of_data = 0;
};

// Every track of a Video CD is Mode 2 and starts inside the data.
std::variant<TrackSpan, DiscImageOpening> ProbeMode2Tracks(const std::string& path, const std::string& whole_path) {
  // The driver is left for libcdio to find, and the one it chose goes into the span for
  // vcdinfo_open. The handle closes on return, so only plain numbers leave this function. Messages
  // name path, as the caller gave it, while whole_path is what is really opened and may be a TOC's
  // copy.
  const CdioHandle probe(cdio_open(whole_path.c_str(), DRIVER_UNKNOWN));
  if (!probe) {
    return Failure(DiscImageError::Unopenable,
                   "Can't open the disc image " + path + " or a data file it names" + LibraryMessages::Detail());
  }
  const track_t first_track = cdio_get_first_track_num(probe.get());
  const track_t track_count = cdio_get_num_tracks(probe.get());
  // The invalid values have to be ruled out before the last track number is computed from them.
  // Fewer than two tracks leaves no room for an MPEG track after the first one.
  if (first_track == CDIO_INVALID_TRACK || track_count == CDIO_INVALID_TRACK || track_count < 2) {
    return Failure(DiscImageError::NotVideoCd, path + " is not a Video CD: it has no MPEG track");
  }
  const TrackSpan span{cdio_get_driver_id(probe.get()), first_track,
                       static_cast<track_t>(first_track + track_count - 1), cdio_get_disc_last_lsn(probe.get())};
  for (track_t track = span.first; track <= span.last; ++track) {
    const track_format_t format = cdio_get_track_format(probe.get(), track);
    if (format != TRACK_FORMAT_XA) {
      return Failure(DiscImageError::NotMode2, "Track " + std::to_string(track) + " of " + path + " is " +
                                                   TrackFormatName(format) + "; a Video CD's tracks are Mode 2");
    }
    if (cdio_get_track_lsn(probe.get(), track) >= span.end_of_data) {
      return Failure(DiscImageError::Truncated, "The data of " + path + " ends before track " + std::to_string(track) +
                                                    " starts (" + std::to_string(span.end_of_data) + " sectors)");
    }
  }
  return span;
}

// The Video CD's own description of the disc; null when the image is not one.
std::variant<vcdinfo_obj_t*, DiscImageOpening> OpenVideoCdInfo(const std::string& path, const std::string& whole_path,
                                                               driver_id_t driver) {
  vcdinfo_obj_t* info = nullptr;
  std::string source_name = whole_path;
  // vcdinfo_open takes the address of a non-const char pointer, so it is given a local copy of the
  // path, not the caller's string.
  char* source = source_name.data();
  if (vcdinfo_open(&info, &source, driver, nullptr) == VCDINFO_OPEN_VCD) return info;
  // This libcdio takes the length after a TOC's DATAFILE for the track's
  // start, so a TOC with one data file for all tracks reads wrong.
  const std::string toc_note = LowerExtension(path) == ".toc"
                                   ? "; a TOC whose tracks share one data file is misread by this libcdio: a CUE "
                                     "sheet for that file can be read"
                                   : "";
  return Failure(DiscImageError::NotVideoCd, path + " is not a Video CD" + LibraryMessages::Detail() + toc_note);
}

// The tracks after the first (the MPEG tracks), each with the MPEGAV file that starts in it.
std::variant<std::vector<DiscTrack>, DiscImageOpening> MpegTracks(CdIo_t* cdio, const std::vector<MpegFile>& files,
                                                                  const TrackSpan& span, const std::string& path) {
  std::vector<DiscTrack> tracks;
  // Starts one past the first track, so on a disc numbered from 1 the list begins with track 2. A
  // track without a matching file is still listed, with an empty name and no file sectors.
  for (track_t number = static_cast<track_t>(span.first + 1); number <= span.last; ++number) {
    DiscTrack track;
    track.number = number;
    track.first_sector = cdio_get_track_lsn(cdio, number);
    // The end of a track is the start of the next, or the end of the data for the last one.
    const std::int64_t next = number < span.last ? cdio_get_track_lsn(cdio, static_cast<track_t>(number + 1))
                                                 : static_cast<std::int64_t>(span.end_of_data);
    track.track_sectors = next - track.first_sector;
    // A file belongs to the track in which its first sector lies, from the track's start up to but
    // not including the next one's. If several files start there, the first in folder order is
    // taken.
    const auto file = std::find_if(files.begin(), files.end(), [&](const MpegFile& candidate) {
      return candidate.first_sector >= track.first_sector && candidate.first_sector < next;
    });
    if (file != files.end()) {
      // Ending exactly at end_of_data is allowed, since both numbers are exclusive ends.
      if (file->first_sector + file->sectors > span.end_of_data) {
        return Failure(DiscImageError::Truncated, file->name + " on " + path + " runs to sector " +
                                                      std::to_string(file->first_sector + file->sectors) +
                                                      ", past the end of the data (" +
                                                      std::to_string(span.end_of_data) + " sectors)");
      }
      track.file_name = file->name;
      track.file_first_sector = file->first_sector;
      track.file_sectors = file->sectors;
      track.xa_record = file->xa_record;
    }
    tracks.push_back(std::move(track));
  }
  return tracks;
}

void AddEntryPoints(vcdinfo_obj_t* info, track_t first_track, std::vector<DiscTrack>& tracks) {
  // libvcdinfo numbers MPEG tracks from 1; on the disc they start at 2.
  const unsigned entries = vcdinfo_get_num_entries(info);
  for (unsigned entry = 0; entry < entries; ++entry) {
    const int number = vcdinfo_get_track(info, entry) + first_track;
    const auto track = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const DiscTrack& candidate) { return candidate.number == number; });
    // Entries keep the order the library gives them; one whose track is not in the list is
    // dropped.
    if (track != tracks.end()) track->entry_sectors.push_back(vcdinfo_get_entry_lsn(info, entry));
  }
}

// Null counts as empty. Any white space goes from the end but only spaces and tabs from the front,
// so "  MY DISC  " becomes "MY DISC".
std::string Trimmed(const char* text) {
  std::string trimmed = text ? text : "";
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  const std::size_t first = trimmed.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : trimmed.substr(first);
}

std::string DiscLabel(const vcdinfo_obj_t* info) {
  const std::string album = Trimmed(vcdinfo_get_album_id(info));
  // The album name is trimmed before the test, so one made up only of blanks also gives way to the
  // volume label.
  return album.empty() ? Trimmed(vcdinfo_get_volume_id(info)) : album;
}

// A first read of every file lets libcdio open each data file while the
// TOC's copy is there; a file it cannot read, or reads from the wrong place,
// is marked so that no source is made of it.
void MarkReadableTracks(DiscImage::Reader& reader, std::vector<DiscTrack>& tracks) {
  std::vector<std::uint8_t> raw(kRawSectorSize);
  for (DiscTrack& track : tracks) {
    // The order of the tests matters: a track without a file is never read, and the buffer is
    // examined only after a successful read. Only the first sector of each file is tried.
    track.readable = track.file_sectors > 0 && reader.Read(track.file_first_sector, 1, raw.data()) &&
                     ReadLandedOn(raw.data(), track.file_first_sector);
  }
}

}  // namespace

DiscImageOpening DiscImage::Open(const std::string& path) {
  std::error_code ignored;
  // The error_code overloads report a bad path as false instead of throwing, so a missing file
  // ends here with a clear message.
  if (!std::filesystem::is_regular_file(path, ignored) && !IsDiscDevice(path)) {
    return Failure(DiscImageError::Unopenable, "No disc image at " + path);
  }
  const LibraryMessages messages;
  const std::string whole_path = std::filesystem::absolute(path, ignored).string();
  // Declared outside the if because opened_path refers to a string inside it, and the libraries
  // may still open data files through it up to MarkReadableTracks.
  std::optional<TocFullPaths> toc;
  if (LowerExtension(path) == ".toc") {
    toc.emplace(whole_path);
    if (toc->Path().empty()) return Failure(DiscImageError::Unopenable, "Can't read the TOC file " + path);
  }
  const std::string& opened_path = toc ? toc->Path() : whole_path;

  const auto span = ProbeMode2Tracks(path, opened_path);
  if (const auto* failure = std::get_if<DiscImageOpening>(&span)) return *failure;
  const TrackSpan& disc = std::get<TrackSpan>(span);
  const auto info = OpenVideoCdInfo(path, opened_path, disc.driver);
  if (const auto* failure = std::get_if<DiscImageOpening>(&info)) return *failure;
  // From here the Reader owns info, so each later return closes it, failures included.
  auto reader = std::make_shared<Reader>(std::get<vcdinfo_obj_t*>(info));

  const std::vector<MpegFile> files = MpegFiles(reader->Cdio());
  auto tracks = MpegTracks(reader->Cdio(), files, disc, path);
  if (auto* failure = std::get_if<DiscImageOpening>(&tracks)) return std::move(*failure);
  std::vector<DiscTrack>& mpeg_tracks = std::get<std::vector<DiscTrack>>(tracks);
  AddEntryPoints(std::get<vcdinfo_obj_t*>(info), disc.first, mpeg_tracks);
  if (files.empty()) return Failure(DiscImageError::NotVideoCd, path + " is not a Video CD: no MPEGAV files");

  MarkReadableTracks(*reader, mpeg_tracks);
  std::string label = DiscLabel(std::get<vcdinfo_obj_t*>(info));
  return {DiscImage(std::move(reader), std::move(mpeg_tracks), std::move(label)), DiscImageError::None, {}};
}

// The pointer leads into tracks_, so it must not outlive this DiscImage. Null means that no MPEG
// track has this number.
const DiscTrack* DiscImage::FindTrack(int number) const {
  const auto track = std::find_if(tracks_.begin(), tracks_.end(),
                                  [&](const DiscTrack& candidate) { return candidate.number == number; });
  return track == tracks_.end() ? nullptr : &*track;
}

std::string DiscImage::DataFile() const { return reader_->DataFile(); }

// Takes sector numbers on the disc, not within a track, and leaves their range to the library.
bool DiscImage::ReadRawSectors(std::int64_t first, std::int64_t count, std::uint8_t* into) const {
  return reader_->Read(first, count, into);
}

// 4530 sectors are 60 whole seconds and 30 sectors, giving "1:00.30". Minutes are not split into
// hours.
std::string SectorsAsTime(std::int64_t sectors) {
  const std::int64_t seconds = sectors / kSectorsPerSecond;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60), static_cast<long long>(sectors % kSectorsPerSecond));
  return text;
}

// is_block_file follows symbolic links, so a link to a drive counts as well. An error, such as a
// missing path, gives false.
bool IsDiscDevice(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_block_file(path, ignored);
}

// The extension alone decides for CUE and TOC, so such a file need not exist.
bool LooksLikeDiscImage(const std::string& path) {
  const std::string extension = LowerExtension(path);
  return extension == ".cue" || extension == ".toc" || IsDiscDevice(path);
}

}  // namespace splicery
