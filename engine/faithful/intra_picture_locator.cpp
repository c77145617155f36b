#include "faithful/intra_picture_locator.h"

#include <algorithm>
#include <optional>

#include "faithful/find_pattern.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Where the first packet of a pack starts, relative to the pack start.
constexpr int kFirstPacketCode = kPackHeaderSize + 3;
constexpr int kFirstPacketLength = kPackHeaderSize + 4;

struct PackStep {
  int length;      // from the pack start to two bytes short of its first packet's end
  bool candidate;  // the first packet is video and its header was read whole
};

std::uint16_t BigEndianAt(std::span<const std::uint8_t> bytes, int offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// A pack in a DAT source fills one sector's user data: it starts after the
// sector's header, and its step takes the cursor to the next sector's start.
PackStep SectorPackStep(std::span<const std::uint8_t> block, const SourceLayout& layout) {
  const int code = layout.sector_lead + kFirstPacketCode;
  return {layout.copy_block + layout.sector_trailer,
          code < static_cast<int>(block.size()) && IsVideoStream(block[code])};
}

// In a plain block, reads the pack at offset `p`. A field beyond what was
// read makes the pack no candidate and the step all that was read.
PackStep PlainPackStep(std::span<const std::uint8_t> block, int p) {
  const int filled = static_cast<int>(block.size());
  const PackStep unread{filled - p, false};
  if (p + kFirstPacketCode >= filled) return unread;
  const std::uint8_t first_code = block[p + kFirstPacketCode];
  if (first_code == kSystemHeaderCode) {
    // The first packet follows the system header, whose own length says where.
    if (p + kFirstPacketLength + 1 >= filled) return unread;
    const int header_length = BigEndianAt(block, p + kFirstPacketLength);
    const int packet = p + kPackHeaderSize + kSystemHeaderFixedSize + header_length;
    if (packet + 5 >= filled) return unread;
    return {BigEndianAt(block, packet + 4) + kPackHeaderSize + kSystemHeaderFixedSize + header_length + 4, false};
  }
  if (p + kFirstPacketLength + 1 >= filled) return unread;
  return {BigEndianAt(block, p + kFirstPacketLength) + kFirstPacketLength, IsVideoStream(first_code)};
}

// Reads the pack from its start up to its first picture header, a buffer-full
// at a time (packs may be longer than the buffer), and tells whether that
// picture is intra-coded.
bool StartsWithIntraPicture(SourceReader& reader, std::int64_t pack_start, int step_length) {
  const int searched = step_length - 4;  // offsets at which a picture start code is looked for
  int offset = 0;
  while (offset < searched) {
    const int piece = std::min(SourceReader::kBufferSize, step_length - offset);
    const std::span<const std::uint8_t> bytes = reader.ReadAt(pack_start + offset, piece);
    const int filled = static_cast<int>(bytes.size());
    const int candidates = CandidatesWithin(searched - offset, filled, kPictureStartCode.size());
    const int q = FindPattern(bytes.data(), candidates, kPictureStartCode.data(), kPictureStartCode.size());
    if (q != -1 && q + 5 < filled) return IsIntraPicture(bytes.data() + q);
    if (q > 0) {
      // The coding type lies beyond this piece: read again from the picture header.
      offset += q;
      continue;
    }
    if (q == 0 || filled < piece) return false;
    offset += candidates;
  }
  return false;
}

}  // namespace

std::int32_t FindIFrame(SourceReader& reader, const SourceLayout& layout, EngineHost& host, std::int32_t from) {
  std::int64_t cursor = from;
  std::optional<std::int64_t> fallback;
  bool at_end = false;

  while (!at_end) {
    const std::span<const std::uint8_t> block = reader.ReadAt(cursor, layout.block_size);
    at_end = static_cast<int>(block.size()) < layout.block_size;

    int p = layout.sector_lead;
    PackStep step{};
    if (layout.raw_sectors) {
      step = SectorPackStep(block, layout);
    } else {
      p = FindPackStart(block);
      if (p == -1) {
        cursor += kPackSearchCandidates;
        continue;
      }
      step = PlainPackStep(block, p);
    }

    const std::int64_t pack_start = cursor + p;
    if (!fallback) fallback = pack_start;
    if (step.candidate && StartsWithIntraPicture(reader, pack_start, step.length)) {
      return static_cast<std::int32_t>(pack_start - layout.sector_lead);
    }
    cursor = pack_start + step.length;
  }

  host.AppendLogLine(LogKind::Writing, "[WARN] Can't find I frame!?");
  return static_cast<std::int32_t>(fallback.value_or(from + layout.sector_lead) - layout.sector_lead);
}

}  // namespace splicery
