/*
 * Builds an index of a stream's pictures, groups and sequence headers in one pass over its video
 * bytes. Packet payloads are joined in a window, so that a start code split between two packets is
 * still found, and a list of pieces leads each window position back to its place in the file.
 * Pictures wait until their group ends, because only then can they be put in display order; their
 * position in the index is their display number. Damage is noted and the pass goes on.
 */
#include "picture_index.h"

#include <algorithm>
#include <cstring>

#include "damage_log.h"
#include "logical_stream_reader.h"
#include "stream_layout.h"
#include "video_packet_demuxer.h"

namespace splicery {

namespace {

// Video bytes gathered before they are searched for start codes.
constexpr std::size_t kWindowSize = 1024 * 1024;
// Bytes from a start code's first byte that the header fields read take: a
// GOP header's flags are in its eighth.
constexpr std::size_t kHeaderLookahead = 8;
// Progress is told about this often.
constexpr std::int64_t kProgressStep = 4 * 1024 * 1024;

// A picture of the open group, held in coded order until FinishGop sorts it.
struct PendingPicture {
  int temporal_reference;
  std::int64_t offset;
  std::int64_t cut_start;
  PictureCodingType type;
};

// Where a window byte came from: one entry per packet payload.
struct Piece {
  // Compact shifts this along with the window, and it turns negative when the front of the payload
  // has been dropped.
  std::int64_t window_start;
  std::int64_t logical;
  std::int64_t pack_logical;
};

struct StartCodeSite {
  std::int64_t offset;       // file offset of the start code's first byte
  std::int64_t pack_offset;  // file offset of its pack
  std::int64_t cut_start;
};

// Takes payloads in stream order through Append, then Finish once, which moves the index out. Scan
// and Compact share scanned_, the window position before which no start code remains to be found.
class IndexBuilder {
 public:
  IndexBuilder(const StreamGeometry& geometry, DamageLog& damage) : geometry_(geometry), damage_(damage) {
    window_.reserve(kWindowSize + LogicalStreamReader::kMaxEnsure);
  }

  void Append(const VideoPayload& payload) {
    pieces_.push_back({static_cast<std::int64_t>(window_.size()), payload.logical, payload.pack_logical});
    window_.insert(window_.end(), payload.data, payload.data + payload.size);
    if (window_.size() >= kWindowSize) {
      Scan(false);
      Compact();
    }
  }

  PictureIndex Finish(std::uint8_t stream_code) {
    Scan(true);
    FinishGop();
    index_.video_stream_code = stream_code;
    return std::move(index_);
  }

 private:
  // Looks for the 01 byte of 00 00 01 with memchr and then checks the two bytes before it, which
  // is quicker than testing each position.
  void Scan(bool final) {
    const std::uint8_t* w = window_.data();
    const std::size_t size = window_.size();
    // Unless this is the last scan, codes beginning in the final 8 bytes wait for more data: in a
    // window of 1000 bytes only those beginning before 992 are taken, so each has at least 9 bytes
    // present.
    const std::size_t stop = final ? size : (size > kHeaderLookahead ? size - kHeaderLookahead : 0);
    // Start codes beginning before `stop`; their 01 byte lies two further on.
    std::size_t from = scanned_ + 2;
    // A code beginning at stop - 1 has its 01 at stop + 1, the last byte searched.
    const std::size_t search_end = std::min(size, stop + 2);
    while (from < search_end) {
      const void* hit = std::memchr(w + from, 0x01, search_end - from);
      if (hit == nullptr) break;
      const std::size_t one = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - w);
      // Starting at scanned_ + 2 keeps both look-backs inside the window; the last test makes sure
      // that the code byte itself is there.
      if (w[one - 1] == 0x00 && w[one - 2] == 0x00 && one + 1 < size) OnStartCode(one - 2);
      from = one + 1;
    }
    scanned_ = std::max(scanned_, stop);
  }

  // Drops the searched bytes but the few a start code may still begin in.
  void Compact() {
    const std::size_t drop = scanned_;
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
    std::size_t first_kept = 0;
    // The piece holding the first kept byte has to stay. With pieces starting at 0, 2000 and 4000
    // and a drop of 3000, the first goes and the others then start at -1000 and 1000.
    while (first_kept + 1 < pieces_.size() && pieces_[first_kept + 1].window_start <= static_cast<std::int64_t>(drop)) {
      ++first_kept;
    }
    pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(first_kept));
    for (Piece& piece : pieces_) piece.window_start -= static_cast<std::int64_t>(drop);
    scanned_ = 0;
    piece_cursor_ = 0;
  }

  // The cursor only moves forward, so between two compactions the positions asked for must not
  // decrease. The pack is that of the packet in which the start code's first byte lies.
  StartCodeSite SiteOf(std::size_t at) {
    const std::int64_t position = static_cast<std::int64_t>(at);
    while (piece_cursor_ + 1 < pieces_.size() && pieces_[piece_cursor_ + 1].window_start <= position) {
      ++piece_cursor_;
    }
    const Piece& piece = pieces_[piece_cursor_];
    const std::int64_t logical = piece.logical + (position - piece.window_start);
    return {FileOffsetOf(geometry_, logical), FileOffsetOf(geometry_, piece.pack_logical),
            CutOffsetOf(geometry_, piece.pack_logical)};
  }

  void OnStartCode(std::size_t at) {
    const std::uint8_t* h = window_.data() + at;
    const std::uint8_t code = h[3];
    // Slices are by far the most frequent codes, so they are passed over before their place is
    // worked out, except when one may end a sequence header. The picture code is below the slice
    // codes and needs its own test.
    if (code != kPictureCode && code <= kLastSliceCode && !awaiting_sequence_end_) return;
    const std::size_t present = window_.size() - at;
    const StartCodeSite site = SiteOf(at);
    // Extensions and user data belong to the sequence header before them; the first other code
    // marks its end.
    if (awaiting_sequence_end_ && code != kUserDataCode && code != kExtensionCode) {
      index_.sequence_headers.back().end_offset = site.offset;
      awaiting_sequence_end_ = false;
    }
    switch (code) {
      case kPictureCode:
        // Scan holds back codes near the window's end, so this happens only at the end of the
        // stream.
        if (present < 6) {
          damage_.Report(site.offset, "stream ends inside a picture header");
          return;
        }
        OnPicture(h, site);
        return;
      case kGroupOfPicturesCode:
        if (present < kHeaderLookahead) {
          damage_.Report(site.offset, "stream ends inside a group of pictures header");
          return;
        }
        // The waiting pictures belong to the group before this header, so they are filed before
        // the new one opens.
        FinishGop();
        OpenGop(site, (h[7] & 0x40) != 0, (h[7] & 0x20) != 0);
        return;
      case kSequenceHeaderCode:
        OnSequenceHeader(h, present, site);
        return;
      case kEndCode:
        // A picture that follows without a group header then gets a group of its own.
        FinishGop();
        return;
      default:
        return;
    }
  }

  void OnPicture(const std::uint8_t* h, const StartCodeSite& site) {
    const int type = (h[5] >> 3) & 0x07;
    if (type < static_cast<int>(PictureCodingType::Intra) ||
        type > static_cast<int>(PictureCodingType::Bidirectional)) {
      damage_.Report(site.offset, "picture of unknown coding type");
      return;
    }
    // Pictures without a group header get a group that starts at the first of them, marked neither
    // closed nor broken.
    if (!gop_open_) OpenGop(site, false, false);
    // Ten bits, eight from h[4] and two from h[5]: bytes 0x01 and 0x48 give temporal reference 5
    // and, above, type 1.
    const int temporal_reference = h[4] << 2 | h[5] >> 6;
    pending_.push_back({temporal_reference, site.offset, site.cut_start, static_cast<PictureCodingType>(type)});
  }

  void OnSequenceHeader(const std::uint8_t* h, std::size_t present, const StartCodeSite& site) {
    SequenceHeaderEntry entry;
    entry.offset = site.offset;
    entry.pack_offset = site.pack_offset;
    // Stands if no later start code ends the header.
    entry.end_offset = geometry_.size;
    if (present >= static_cast<std::size_t>(4 + kSequenceHeaderFieldsSize)) {
      entry.width = WidthOf(h);
      entry.height = HeightOf(h);
      entry.rate_code = RateCodeOf(h);
    } else {
      damage_.Report(site.offset, "stream ends inside a sequence header");
    }
    index_.sequence_headers.push_back(entry);
    awaiting_sequence_end_ = true;
  }

  void OpenGop(const StartCodeSite& site, bool closed, bool broken_link) {
    GopEntry gop;
    gop.offset = site.offset;
    gop.pack_offset = site.pack_offset;
    gop.closed = closed;
    gop.broken_link = broken_link;
    // A group refers to the latest sequence header before it; with none yet, the entry's default
    // stays.
    if (!index_.sequence_headers.empty()) {
      gop.sequence_header = static_cast<std::uint32_t>(index_.sequence_headers.size() - 1);
    }
    index_.gops.push_back(gop);
    gop_open_ = true;
  }

  // Puts the group's pictures in display order: by temporal reference, ties
  // (a damaged stream) in coded order.
  void FinishGop() {
    if (!gop_open_) return;
    gop_open_ = false;
    GopEntry& gop = index_.gops.back();
    // Groups are filed one after another, so their picture ranges are contiguous and first_picture
    // does not decrease, as GopOf's search requires.
    gop.first_picture = static_cast<std::uint32_t>(index_.pictures.size());
    gop.picture_count = static_cast<std::uint32_t>(pending_.size());
    std::stable_sort(pending_.begin(), pending_.end(), [](const PendingPicture& a, const PendingPicture& b) {
      return a.temporal_reference < b.temporal_reference;
    });
    for (const PendingPicture& picture : pending_)
      index_.pictures.emplace_back(picture.offset, picture.cut_start, picture.type);
    pending_.clear();
  }

  const StreamGeometry& geometry_;
  DamageLog& damage_;
  PictureIndex index_;
  std::vector<std::uint8_t> window_;
  std::vector<Piece> pieces_;
  std::size_t scanned_ = 0;
  std::size_t piece_cursor_ = 0;
  std::vector<PendingPicture> pending_;
  bool gop_open_ = false;
  bool awaiting_sequence_end_ = false;
};

}  // namespace

char PictureTypeLetter(PictureCodingType type) {
  switch (type) {
    case PictureCodingType::Intra:
      return 'I';
    case PictureCodingType::Predicted:
      return 'P';
    case PictureCodingType::Bidirectional:
      return 'B';
  }
  return '?';
}

// Finds the last group that starts at or before the number. An empty group shares its
// first_picture with the next: for groups starting at 0, 12 and 12 with 12, 0 and 15 pictures,
// number 12 finds the third. A number past the last picture gives null.
const GopEntry* PictureIndex::GopOf(std::uint32_t number) const {
  const auto after = std::upper_bound(gops.begin(), gops.end(), number,
                                      [](std::uint32_t n, const GopEntry& gop) { return n < gop.first_picture; });
  if (after == gops.begin()) return nullptr;
  const GopEntry& gop = *std::prev(after);
  return number - gop.first_picture < gop.picture_count ? &gop : nullptr;
}

// A null `cancel` or an empty `progress` is allowed. Cancelling is noticed between payloads, and
// what was indexed until then is still returned, with a note of where it stopped in place of the
// damage.
PictureIndex BuildPictureIndex(int fd, const StreamGeometry& geometry, const std::atomic<bool>* cancel,
                               const IndexProgress& progress) {
  DamageLog damage;
  LogicalStreamReader reader(fd, geometry, 0, damage);
  VideoPacketDemuxer demuxer(reader, damage);
  IndexBuilder builder(geometry, damage);
  std::int64_t next_progress = kProgressStep;
  bool cancelled = false;
  VideoPayload payload;
  while (demuxer.Next(payload)) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      cancelled = true;
      break;
    }
    builder.Append(payload);
    if (progress && reader.FileBytesRead() >= next_progress) {
      // Counted from what was read, not from the last mark, so one large read does not cause a
      // burst of calls.
      next_progress = reader.FileBytesRead() + kProgressStep;
      progress(reader.FileBytesRead(), geometry.size);
    }
  }
  // Also after a cancel: it searches the rest of the window and files the open group, whose
  // pictures would otherwise be missing.
  PictureIndex index = builder.Finish(demuxer.StreamCode());
  if (cancelled) {
    index.note = "cancelled at offset " + std::to_string(FileOffsetOf(geometry, reader.Position()));
  } else {
    index.note = damage.Note();
    if (index.pictures.empty()) index.note = "no video pictures found" + (index.note.empty() ? "" : "; " + index.note);
    if (progress) progress(geometry.size, geometry.size);
  }
  return index;
}

}  // namespace splicery
