// A picture index of an MPEG-1 program stream, plain or in raw sectors: every
// picture in display order with its type, where its picture header starts and
// where a cut that begins with it must start; the groups of pictures and the
// sequence headers beside them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes/byte_source.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

enum class PictureCodingType : std::uint8_t { Intra = 1, Predicted = 2, Bidirectional = 3 };

char PictureTypeLetter(PictureCodingType type);

// Kept to 16 bytes: a long source has hundreds of thousands of pictures.
class PictureEntry {
 public:
  PictureEntry(std::int64_t picture_offset, std::int64_t cut_start, PictureCodingType type)
      : offset_and_type_(static_cast<std::uint64_t>(picture_offset) << kTypeBits | static_cast<std::uint64_t>(type)),
        cut_start_(cut_start) {}

  // File offset of the picture start code's first byte.
  std::int64_t PictureOffset() const { return static_cast<std::int64_t>(offset_and_type_ >> kTypeBits); }
  // File offset of the pack holding that byte; in raw sectors, of that pack's sector.
  std::int64_t CutStart() const { return cut_start_; }
  PictureCodingType Type() const { return static_cast<PictureCodingType>(offset_and_type_ & kTypeMask); }

 private:
  static constexpr int kTypeBits = 8;
  static constexpr std::uint64_t kTypeMask = 0xFF;
  std::uint64_t offset_and_type_;
  std::int64_t cut_start_;
};
static_assert(sizeof(PictureEntry) == 16);

inline constexpr std::uint32_t kNoSequenceHeader = 0xFFFFFFFF;

struct GopEntry {
  std::int64_t offset = 0;          // file offset of the GOP start code, or of the first picture without one
  std::int64_t pack_offset = 0;     // file offset of the pack holding it
  std::uint32_t first_picture = 0;  // display number of its first picture
  std::uint32_t picture_count = 0;
  std::uint32_t sequence_header = kNoSequenceHeader;  // the one in force, by its place in the list
  bool closed = false;
  bool broken_link = false;
};

struct SequenceHeaderEntry {
  std::int64_t offset = 0;       // file offset of its start code
  std::int64_t pack_offset = 0;  // file offset of the pack holding it
  std::int64_t end_offset = 0;   // file offset of the start code after it and its extensions
  int width = 0;
  int height = 0;
  int rate_code = 0;
  int aspect_code = 0;
  bool mpeg2 = false;  // a sequence extension follows it: MPEG-2 video
};

struct PictureIndex {
  std::vector<PictureEntry> pictures;  // in display order: a picture's number is its place here
  std::vector<GopEntry> gops;
  std::vector<SequenceHeaderEntry> sequence_headers;
  // File offsets of the sequence end codes in the video stream.
  std::vector<std::int64_t> sequence_ends;
  std::uint8_t video_stream_code = 0;  // the stream indexed; 0 when none was found
  // The picture whose data the file ends inside, by display number: not a whole picture.
  std::optional<std::uint32_t> cut_short_picture;
  // File offset where the stream ends, when the whole source was read: only
  // zero bytes follow up to the file's end (a disc track's empty sectors),
  // none when nothing does. In raw sectors, the end of a sector.
  std::optional<std::int64_t> stream_end;
  // Empty when the whole source was read and found sound; otherwise where
  // and what went wrong, and the index holds what came before and after.
  std::string note;

  // The group holding the picture of that display number; null when there is none.
  const GopEntry* GopOf(std::uint32_t number) const;
};

// Called with the file bytes read so far and the file's size.
using IndexProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Reads the whole source. A raised `cancel` ends the reading early with a
// partial index and a note.
// The I picture a cut that starts at `cut_start` begins with: the one whose
// picture header lies in the pack (or sector) there, or else the first one
// after it; none when no I picture follows.
std::optional<std::uint32_t> IntraPictureAtCutStart(const PictureIndex& index, std::int64_t cut_start);

// The display numbers of the I pictures, in order.
std::vector<std::uint32_t> IntraPictureNumbers(const PictureIndex& index);

PictureIndex BuildPictureIndex(const ByteSource& source, const StreamGeometry& geometry,
                               const std::atomic<bool>* cancel = nullptr, const IndexProgress& progress = {});

}  // namespace splicery
