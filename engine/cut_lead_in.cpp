#include <algorithm>
#include <span>

#include "cut_positions.h"
#include "sector_alignment.h"
#include "stream_engine.h"
#include "target_output.h"

namespace splicery {

namespace {

// The head of the source copied in front of a cut whose system header is
// not followed by a video packet: whole packs up to this offset at least.
constexpr int kHeadCopyLength = 2048;
constexpr std::uint8_t kPaddingMarker = 0x0F;
constexpr std::uint8_t kStuffingByte = 0xFF;

void WriteRead(CutContext& cut, int count) {
  cut.target.Write(std::span<const std::uint8_t>(cut.buffer.Bytes(), static_cast<std::size_t>(count)));
}

// Copies `count` source bytes from `from` to the target through the work
// buffer, a buffer-full at a time.
void CopyThroughBuffer(CutContext& cut, std::int64_t from, std::int64_t count) {
  FileSeek(cut.source, from, SeekOrigin::Begin);
  while (count > 0) {
    const int got = cut.buffer.Read(cut.source, static_cast<int>(std::min<std::int64_t>(count, WorkBuffer::kSize)));
    if (got == 0) return;
    WriteRead(cut, got);
    count -= got;
  }
}

// The first pack start code at or after `from`; `from` itself when the file has none there.
std::int64_t NextPackStart(CutContext& cut, std::int64_t from) {
  std::int64_t offset = from;
  for (;;) {
    FileSeek(cut.source, offset, SeekOrigin::Begin);
    const int got = cut.buffer.Read(cut.source, WorkBuffer::kSize);
    const int found = FindPackStart(cut.buffer);
    if (found != -1) return offset + found;
    if (got < WorkBuffer::kSize) return from;
    offset += kPackSearchCandidates;
  }
}

// The user data of the sector holding the first pack and of the next one:
// the pack header, the system header and the sequence header a player needs.
void WriteDatLeadIn(CutContext& cut) {
  FileSeek(cut.source, Facts.FirstPackPos, SeekOrigin::Begin);
  WriteRead(cut, cut.buffer.Read(cut.source, kSectorUserDataSize));
  FileSeek(cut.source, kSectorGapSize, SeekOrigin::Current);
  WriteRead(cut, cut.buffer.Read(cut.source, kSectorUserDataSize));
}

// The first video packet, kept up to its group-of-pictures header; the rest
// of it becomes one padding packet of the same total size.
void WriteFirstVideoPacket(CutContext& cut, const std::uint8_t* packet_header) {
  const int length = LengthFieldOf(packet_header);
  cut.target.Write(std::span<const std::uint8_t>(packet_header, 4));
  const auto write_unchanged = [&] {
    cut.target.Write(std::span<const std::uint8_t>(packet_header + 4, 2));
    CopyThroughBuffer(cut, FilePosition(cut.source), length);
  };
  if (length < 4 || length > WorkBuffer::kSize) return write_unchanged();

  const std::int64_t data_start = FilePosition(cut.source);
  std::uint8_t* data = cut.buffer.Bytes();
  const int got = cut.buffer.Read(cut.source, length);
  const int gop = FindPattern(data, CandidatesWithin(length - 4, got, kGopStartCode.size()), kGopStartCode.data(),
                              kGopStartCode.size());
  // The padding packet needs its 6-byte header and the marker byte.
  if (got < length || gop == -1 || gop > length - kPacketHeaderSize - 1) {
    FileSeek(cut.source, data_start, SeekOrigin::Begin);
    return write_unchanged();
  }

  const std::uint8_t new_length[2] = {static_cast<std::uint8_t>(gop >> 8), static_cast<std::uint8_t>(gop & 0xFF)};
  cut.target.Write(new_length);
  const int padding = length - gop - kPacketHeaderSize;
  data[gop + 3] = kPaddingStreamCode;
  data[gop + 4] = static_cast<std::uint8_t>(padding >> 8);
  data[gop + 5] = static_cast<std::uint8_t>(padding & 0xFF);
  data[gop + 6] = kPaddingMarker;
  std::fill(data + gop + 7, data + length, kStuffingByte);
  WriteRead(cut, length);
}

// The pack header and system header as read, then the first video packet
// cut down to the sequence header, or else the head of the source.
void WritePlainLeadIn(CutContext& cut) {
  CopyThroughBuffer(cut, std::max(Facts.SysHeaderPos - kPackHeaderSize, 0),
                    static_cast<std::int64_t>(Facts.SysHeaderLength) + kPackHeaderSize + kSystemHeaderFixedSize);
  std::uint8_t packet_header[kPacketHeaderSize];
  const int got = FileRead(cut.source, packet_header, kPacketHeaderSize);
  if (got == kPacketHeaderSize && std::equal(kVideoPacketCode.begin(), kVideoPacketCode.end(), packet_header)) {
    return WriteFirstVideoPacket(cut, packet_header);
  }
  // Whole packs, so the last one copied does not run into the cut's first pack.
  CopyThroughBuffer(cut, 0, NextPackStart(cut, kHeadCopyLength));
}

}  // namespace

std::int32_t PrepareCutStart(CutContext& cut) {
  std::int32_t position = CutEstimate();
  if (Facts.IsDat) {
    WriteDatLeadIn(cut);
    position = SectorStartAtOrBefore(position);
  } else if (Facts.SysHeaderPos == -1) {
    FileSeek(cut.source, position, SeekOrigin::Begin);
    cut.buffer.Read(cut.source, WorkBuffer::kSize);
    const int pack = FindPackStart(cut.buffer);
    if (pack != -1) position += pack;
  } else {
    WritePlainLeadIn(cut);
  }
  return FindIFrame(cut, position);
}

}  // namespace splicery
