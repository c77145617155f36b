#include <algorithm>
#include <optional>

#include "stream_engine.h"

namespace splicery {

namespace {

constexpr int kPlainBlockSize = WorkBuffer::kSize;
// A pack in a DAT source fills one sector's user data; the step takes the
// cursor to the next sector's start.
constexpr int kDatPackOffset = kSectorHeaderSize;
constexpr int kDatStepLength = kSectorStepFromUserData;

// Where the first packet of a pack starts, relative to the pack start.
constexpr int kFirstPacketCode = kPackHeaderSize + 3;
constexpr int kFirstPacketLength = kPackHeaderSize + 4;

struct PackStep {
  int length;      // from the pack start to two bytes short of its first packet's end
  bool candidate;  // the first packet is video and its header was read whole
};

std::uint16_t BigEndianAt(const std::uint8_t* bytes, int offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// In a plain block, reads the pack at offset `p` of the first `filled` bytes.
// A field beyond what was read makes the pack no candidate and the step all that was read.
PackStep PlainPackStep(const std::uint8_t* block, int p, int filled) {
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
  return {BigEndianAt(block, p + kFirstPacketLength) + kFirstPacketLength, (first_code & 0xF0) == 0xE0};
}

// Reads the pack from its start up to its first picture header, a buffer-full
// at a time (packs may be longer than the buffer), and tells whether that
// picture is intra-coded.
bool StartsWithIntraPicture(CutContext& cut, std::int64_t pack_start, int step_length) {
  const int searched = step_length - 4;  // offsets at which a picture start code is looked for
  int offset = 0;
  while (offset < searched) {
    FileSeek(cut.source, pack_start + offset, SeekOrigin::Begin);
    const int piece = std::min(WorkBuffer::kSize, step_length - offset);
    const int filled = cut.buffer.Read(cut.source, piece);
    const int candidates = CandidatesWithin(searched - offset, filled, kPictureStartCode.size());
    const int q = FindPattern(cut.buffer.Bytes(), candidates, kPictureStartCode.data(), kPictureStartCode.size());
    if (q != -1 && q + 5 < filled) return IsIntraPicture(cut.buffer.Bytes() + q);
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

std::int32_t FindIFrame(CutContext& cut, std::int32_t from) {
  const int block_size = Facts.IsDat ? kSectorUserDataSize : kPlainBlockSize;
  const int sector_lead = Facts.IsDat ? kSectorHeaderSize : 0;
  std::int64_t cursor = from;
  std::optional<std::int64_t> fallback;
  bool at_end = false;

  while (!at_end) {
    FileSeek(cut.source, cursor, SeekOrigin::Begin);
    const int filled = cut.buffer.Read(cut.source, block_size);
    at_end = filled < block_size;
    const std::uint8_t* block = cut.buffer.Bytes();

    int p = kDatPackOffset;
    PackStep step{kDatStepLength, false};
    if (Facts.IsDat) {
      step.candidate = p + kFirstPacketCode < filled && (block[p + kFirstPacketCode] & 0xF0) == 0xE0;
    } else {
      p = FindPackStart(cut.buffer);
      if (p == -1) {
        cursor += kPackSearchCandidates;
        continue;
      }
      step = PlainPackStep(block, p, filled);
    }

    const std::int64_t pack_start = cursor + p;
    if (!fallback) fallback = pack_start;
    if (step.candidate && StartsWithIntraPicture(cut, pack_start, step.length)) {
      return static_cast<std::int32_t>(pack_start - sector_lead);
    }
    cursor = pack_start + step.length;
  }

  cut.host.AppendLogLine(LogKind::Writing, "[WARN] Can't find I frame!?");
  return static_cast<std::int32_t>(fallback.value_or(from + sector_lead) - sector_lead);
}

}  // namespace splicery
