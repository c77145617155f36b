#include "faithful/cut_lead_in.h"

#include <algorithm>
#include <span>
#include <vector>

#include "bytes/byte_cursor.h"
#include "disc/cd_sector.h"
#include "faithful/cut_positions.h"
#include "faithful/find_pattern.h"
#include "faithful/intra_picture_locator.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The head of the source copied in front of a cut whose system header is
// not followed by a video packet: whole packs up to this offset at least.
constexpr int kHeadCopyLength = 2048;

// Copies `count` source bytes from `from` to the target, a buffer-full at a
// time; returns how many there were.
std::int64_t CopySourceBytes(CutContext& cut, std::int64_t from, std::int64_t count) {
  std::int64_t copied = 0;
  while (copied < count) {
    const auto piece = static_cast<int>(std::min<std::int64_t>(count - copied, SourceReader::kBufferSize));
    const std::span<const std::uint8_t> bytes = cut.reader.ReadAt(from + copied, piece);
    if (bytes.empty()) break;
    cut.target.Write(bytes);
    copied += static_cast<std::int64_t>(bytes.size());
  }
  return copied;
}

// The first pack start code at or after `from`; `from` itself when the file has none there.
std::int64_t NextPackStart(CutContext& cut, std::int64_t from) {
  for (std::int64_t offset = from;; offset += kPackSearchCandidates) {
    const std::span<const std::uint8_t> block = cut.reader.ReadAt(offset, SourceReader::kBufferSize);
    const int found = FindPackStart(block);
    if (found != -1) return offset + found;
    if (static_cast<int>(block.size()) < SourceReader::kBufferSize) return from;
  }
}

// The user data of the sector holding the first pack and of the next one:
// the pack header, the system header and the sequence header a player needs.
void WriteSectorLeadIn(CutContext& cut) {
  const std::int64_t first = cut.facts.FirstPackPos;
  const std::span<const std::uint8_t> head = cut.reader.ReadAt(first, kSectorUserDataSize);
  cut.target.Write(head);
  const std::int64_t next = first + static_cast<std::int64_t>(head.size()) + kSectorGapSize;
  cut.target.Write(cut.reader.ReadAt(next, kSectorUserDataSize));
}

// The first video packet, kept up to its group-of-pictures header; the rest
// of it becomes one padding packet of the same total size.
void WriteFirstVideoPacket(CutContext& cut, std::span<const std::uint8_t> packet_header, std::int64_t data_start) {
  const int length = LengthFieldOf(packet_header.data());
  cut.target.Write(packet_header.first(4));
  const auto write_unchanged = [&] {
    cut.target.Write(packet_header.subspan(4, 2));
    CopySourceBytes(cut, data_start, length);
  };
  if (length < 4 || length > SourceReader::kBufferSize) return write_unchanged();

  const std::span<const std::uint8_t> read = cut.reader.ReadAt(data_start, length);
  const int got = static_cast<int>(read.size());
  const int gop = FindPattern(read.data(), CandidatesWithin(length - 4, got, kGopStartCode.size()),
                              kGopStartCode.data(), kGopStartCode.size());
  if (got < length || gop == -1) return write_unchanged();

  // From the GOP header's start code on, a padding packet of the bytes left.
  std::vector<std::uint8_t> data(read.begin(), read.end());
  ByteWriter padding(std::span<std::uint8_t>(data).subspan(static_cast<std::size_t>(gop)));
  padding.Seek(kStartCodePrefix.size());
  padding.WriteByte(kPaddingStreamCode);
  padding.WriteBigEndian16(static_cast<std::uint16_t>(length - gop - kPacketHeaderSize));
  padding.WriteByte(kNoStampsMarker);
  // Without room for its header and the marker byte, the packet stays as it is.
  if (padding.RanOut()) return write_unchanged();
  padding.Fill(padding.Remaining(), kStuffingByte);

  std::uint8_t new_length[2];
  ByteWriter(new_length).WriteBigEndian16(static_cast<std::uint16_t>(gop));
  cut.target.Write(new_length);
  cut.target.Write(data);
}

// The pack header and system header as read, then the first video packet
// cut down to the sequence header, or else the head of the source.
void WritePlainLeadIn(CutContext& cut) {
  const std::int64_t headers_start = std::max(cut.facts.SysHeaderPos - kPackHeaderSize, 0);
  const std::int64_t headers_length =
      static_cast<std::int64_t>(cut.facts.SysHeaderLength) + kPackHeaderSize + kSystemHeaderFixedSize;
  const std::int64_t packet_start = headers_start + CopySourceBytes(cut, headers_start, headers_length);

  std::uint8_t packet_header[kPacketHeaderSize];
  const std::span<const std::uint8_t> read = cut.reader.ReadAt(packet_start, kPacketHeaderSize);
  if (read.size() == kPacketHeaderSize && std::equal(kVideoPacketCode.begin(), kVideoPacketCode.end(), read.begin())) {
    std::copy(read.begin(), read.end(), packet_header);
    return WriteFirstVideoPacket(cut, packet_header, packet_start + kPacketHeaderSize);
  }
  // Whole packs, so the last one copied does not run into the cut's first pack.
  CopySourceBytes(cut, 0, NextPackStart(cut, kHeadCopyLength));
}

}  // namespace

std::int32_t LocateCutStart(SourceReader& reader, const SourceFacts& facts, const SourceLayout& layout,
                            EngineHost& host, std::int32_t estimate) {
  std::int32_t position = estimate;
  if (layout.raw_sectors) {
    position = layout.SectorStartAtOrBefore(position);
  } else if (facts.SysHeaderPos == -1) {
    const int pack = FindPackStart(reader.ReadAt(position, SourceReader::kBufferSize));
    if (pack != -1) position += pack;
  }
  return FindIFrame(reader, layout, host, position);
}

// The estimate comes first: a frame count of 0 stops the cut before anything is written.
std::int32_t PrepareCutStart(CutContext& cut, std::int32_t start_frame) {
  const std::int32_t estimate = CutEstimate(cut.facts, start_frame);
  if (cut.layout.raw_sectors) {
    WriteSectorLeadIn(cut);
  } else if (cut.facts.SysHeaderPos != -1) {
    WritePlainLeadIn(cut);
  }
  return LocateCutStart(cut.reader, cut.facts, cut.layout, cut.host, estimate);
}

}  // namespace splicery
