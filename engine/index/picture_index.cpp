/*
 * Builds a picture index in one pass: the demuxer yields video payloads, the scanner reports the
 * start codes in them, and IndexBuilder turns those codes into entries. Pictures wait in coded
 * order until their group ends, and only then get their display numbers. The builder therefore
 * depends on codes arriving in stream order and on Finish closing the last group. The lookups by
 * picture number or cut start work on the finished index.
 */
#include "index/picture_index.h"

#include <algorithm>

#include "bytes/damage_log.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_packet_demuxer.h"

namespace splicery {

namespace {

// Bytes from a start code's first byte that the header fields read take: a
// GOP header's flags and a sequence header's picture rate are in its eighth.
constexpr std::size_t kHeaderLookahead = 8;
// Progress is told, and with it a write's break polled, about this often: a
// busy machine reads a few megabytes a second, and a break waits no longer
// than half a second.
constexpr std::int64_t kProgressStep = 512 * 1024;

// A picture whose header was read but whose display number is open until its group is complete.
struct PendingPicture {
  int temporal_reference;
  std::int64_t offset;
  std::int64_t cut_start;
  PictureCodingType type;
};

struct StartCodeSite {
  std::int64_t offset;       // file offset of the start code's first byte
  std::int64_t pack_offset;  // file offset of its pack
  std::int64_t cut_start;
};

// Three pieces of state carry over from one start code to the next: whether a group is open,
// whether the last sequence header still lacks its end, and which picture is still receiving data.
class IndexBuilder {
 public:
  IndexBuilder(const StreamGeometry& geometry, DamageLog& damage) : geometry_(geometry), damage_(damage) {}

  // What the scanner calls for each start code it finds.
  auto OnStartCodeFound() {
    return [this](std::span<const std::uint8_t> bytes, const StartCodeOrigin& origin) { OnStartCode(bytes, origin); };
  }

  void Append(const VideoPayload& payload) { scanner_.Append(payload, OnStartCodeFound()); }

  // `cut_short`: the stream ended inside a packet, so a picture still open there lacks its end.
  PictureIndex Finish(std::uint8_t stream_code, bool cut_short) {
    // The order matters: the scanner may still report codes held back at the end, FinishGop then
    // numbers the waiting pictures, and MarkCutShort can find a picture only once it is numbered.
    scanner_.Finish(OnStartCodeFound());
    FinishGop();
    index_.video_stream_code = stream_code;
    if (cut_short && open_picture_) MarkCutShort(*open_picture_);
    return std::move(index_);
  }

 private:
  StartCodeSite SiteOf(const StartCodeOrigin& origin) const {
    return {FileOffsetOf(geometry_, origin.logical), FileOffsetOf(geometry_, origin.pack_logical),
            CutOffsetOf(geometry_, origin.pack_logical)};
  }

  // `bytes` run from a start code prefix, at least to its code byte.
  void OnStartCode(std::span<const std::uint8_t> bytes, const StartCodeOrigin& origin) {
    const std::uint8_t* h = bytes.data();
    const std::size_t present = bytes.size();
    if (present < 4) return;
    const std::uint8_t code = h[3];
    // Slices are passed over early, as they add nothing to the index. While a sequence header
    // waits for its end they must get through, because a slice code ends it too.
    if (code != kPictureCode && code <= kLastSliceCode && !awaiting_sequence_end_) return;
    const StartCodeSite site = SiteOf(origin);
    // User data and extensions belong to the sequence header, so its end is the first other code,
    // which may be another sequence header.
    if (awaiting_sequence_end_ && code != kUserDataCode && code != kExtensionCode) {
      index_.sequence_headers.back().end_offset = site.offset;
      awaiting_sequence_end_ = false;
    }
    if (awaiting_sequence_end_ && code == kExtensionCode && present > 4 && h[4] >> 4 == kSequenceExtensionId) {
      index_.sequence_headers.back().mpeg2 = true;
    }
    // Any other header ends the picture before it.
    if (code != kUserDataCode && code != kExtensionCode) open_picture_.reset();
    switch (code) {
      case kPictureCode:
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
        FinishGop();
        // The top bit of this byte still belongs to the time code; the next two are the closed and
        // broken link flags. A byte of 0x40 means closed with no broken link.
        OpenGop(site, (h[7] & 0x40) != 0, (h[7] & 0x20) != 0);
        return;
      case kSequenceHeaderCode:
        OnSequenceHeader(h, present, site);
        return;
      case kEndCode:
        // Pictures that follow without a group header will get a new group from OnPicture.
        FinishGop();
        return;
      case kSequenceEndCode:
        index_.sequence_ends.push_back(site.offset);
        return;
      default:
        return;
    }
  }

  void OnPicture(const std::uint8_t* h, const StartCodeSite& site) {
    // The header packs a 10-bit temporal reference, then 3 bits of coding type. Bytes 0x01 0x50
    // give reference 1 << 2 | 1 = 5 and type 2, a predicted picture.
    const int type = (h[5] >> 3) & 0x07;
    if (type < static_cast<int>(PictureCodingType::Intra) ||
        type > static_cast<int>(PictureCodingType::Bidirectional)) {
      damage_.Report(site.offset, "picture of unknown coding type");
      return;
    }
    // A picture outside any group opens one at its own offset, so that FinishGop has an entry to
    // number it under.
    if (!gop_open_) OpenGop(site, false, false);
    const int temporal_reference = h[4] << 2 | h[5] >> 6;
    pending_.push_back({temporal_reference, site.offset, site.cut_start, static_cast<PictureCodingType>(type)});
    open_picture_ = site.offset;
  }

  void OnSequenceHeader(const std::uint8_t* h, std::size_t present, const StartCodeSite& site) {
    SequenceHeaderEntry entry;
    entry.offset = site.offset;
    entry.pack_offset = site.pack_offset;
    // Holds until the next start code sets the real end; a header that is last in the stream keeps
    // the file's size.
    entry.end_offset = geometry_.size;
    // Size, aspect and rate lie in the lookahead the scanner promises.
    if (present >= kHeaderLookahead) {
      entry.width = WidthOf(h);
      entry.height = HeightOf(h);
      entry.rate_code = RateCodeOf(h);
      entry.aspect_code = AspectCodeOf(h);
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
    // Without an earlier sequence header the entry keeps kNoSequenceHeader.
    if (!index_.sequence_headers.empty()) {
      gop.sequence_header = static_cast<std::uint32_t>(index_.sequence_headers.size() - 1);
    }
    index_.gops.push_back(gop);
    gop_open_ = true;
  }

  void MarkCutShort(std::int64_t offset) {
    // Searches from the back because the picture is among the last added, though not always the
    // very last: sorting may have put it before others of its group. The decrement inside the test
    // lets the unsigned counter reach 0 without wrapping.
    for (std::uint32_t n = static_cast<std::uint32_t>(index_.pictures.size()); n-- > 0;) {
      if (index_.pictures[n].PictureOffset() == offset) {
        index_.cut_short_picture = n;
        return;
      }
    }
  }

  // Puts the group's pictures in display order: by temporal reference, ties
  // (a damaged stream) in coded order.
  void FinishGop() {
    if (!gop_open_) return;
    gop_open_ = false;
    GopEntry& gop = index_.gops.back();
    // With 10 pictures already indexed and references 2, 0, 1 waiting, the group starts at 10 and
    // the picture coded first becomes number 12. A group without pictures stays in the list with a
    // count of 0.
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
  StartCodeScanner scanner_{kHeaderLookahead};
  std::vector<PendingPicture> pending_;
  bool gop_open_ = false;
  bool awaiting_sequence_end_ = false;
  std::optional<std::int64_t> open_picture_;  // the last picture's offset until a header ends it
};

// The file offset after the sector or byte where the logical stream's first
// `logical_end` bytes end.
std::int64_t FileEndOf(const StreamGeometry& geometry, std::int64_t logical_end) {
  if (!geometry.raw_sectors) return logical_end;
  // Rounds up, so one byte beyond a whole number of sectors takes in the entire next sector.
  const std::int64_t sectors = (logical_end + kSectorUserDataSize - 1) / kSectorUserDataSize;
  return geometry.first_sector_offset + sectors * kRawSectorSize;
}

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

const GopEntry* PictureIndex::GopOf(std::uint32_t number) const {
  // Finds the first group that starts after the number and steps back one. An empty group shares
  // its start with the group after it: with starts 0, 12, 12 and counts 12, 0, 15, number 12 lands
  // in the third. The count check turns away numbers past the last picture.
  const auto after = std::upper_bound(gops.begin(), gops.end(), number,
                                      [](std::uint32_t n, const GopEntry& gop) { return n < gop.first_picture; });
  if (after == gops.begin()) return nullptr;
  const GopEntry& gop = *std::prev(after);
  return number - gop.first_picture < gop.picture_count ? &gop : nullptr;
}

PictureIndex BuildPictureIndex(const ByteSource& source, const StreamGeometry& geometry,
                               const std::atomic<bool>* cancel, const IndexProgress& progress) {
  DamageLog damage;
  LogicalStreamReader reader(source, geometry, 0, damage, true);
  VideoPacketDemuxer demuxer(reader, damage);
  IndexBuilder builder(geometry, damage);
  std::int64_t next_progress = kProgressStep;
  bool cancelled = false;
  VideoPayload payload;
  while (demuxer.Next(payload)) {
    // Relaxed order is enough, as the flag only asks for a stop and no other data is read on the
    // strength of it.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      cancelled = true;
      break;
    }
    builder.Append(payload);
    if (progress && reader.FileBytesRead() >= next_progress) {
      // Counted from the bytes actually read, so a long stretch between two payloads leads to one
      // report, not a burst of overdue ones.
      next_progress = reader.FileBytesRead() + kProgressStep;
      progress(reader.FileBytesRead(), geometry.size);
    }
  }
  // Runs after a cancel as well, so that the partial index has its last group sorted and numbered.
  PictureIndex index = builder.Finish(demuxer.StreamCode(), demuxer.CutShort());
  if (cancelled) {
    index.note = "cancelled at offset " + std::to_string(FileOffsetOf(geometry, reader.Position()));
  } else {
    index.note = damage.Note();
    const std::int64_t stream_end = FileEndOf(geometry, demuxer.StreamEnd());
    // Left unset when the stream reaches the file's end.
    if (stream_end < geometry.size) index.stream_end = stream_end;
    if (index.pictures.empty()) index.note = "no video pictures found" + (index.note.empty() ? "" : "; " + index.note);
    if (progress) progress(geometry.size, geometry.size);
  }
  return index;
}

std::optional<std::uint32_t> IntraPictureAtCutStart(const PictureIndex& index, std::int64_t cut_start) {
  std::optional<std::uint32_t> after;
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    const PictureEntry& picture = index.pictures[n];
    if (picture.Type() != PictureCodingType::Intra || picture.CutStart() < cut_start) continue;
    if (picture.CutStart() == cut_start) return n;
    if (!after || picture.CutStart() < index.pictures[*after].CutStart()) after = n;
  }
  return after;
}

std::vector<std::uint32_t> IntraPictureNumbers(const PictureIndex& index) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    if (index.pictures[n].Type() == PictureCodingType::Intra) numbers.push_back(n);
  }
  return numbers;
}

}  // namespace splicery
