/*
 * Turns a file, plain or in raw CD sectors, into one run of MPEG bytes held in a sliding buffer.
 * Ensure fills the buffer through ReadChunk, callers look at the bytes through Data, and Advance
 * consumes them. The file offset and the logical position move separately, since sector headers
 * count only in the file. Damage is reported to the log, and reading goes on with whatever bytes
 * came.
 */
#include "mpeg/logical_stream_reader.h"

#include <algorithm>
#include <cstring>

namespace splicery {

namespace {

constexpr std::size_t kChunkSize = 1024 * 1024;
constexpr std::size_t kSectorsPerChunk = kChunkSize / kRawSectorSize;

}  // namespace

LogicalStreamReader::LogicalStreamReader(const ByteSource& source, const StreamGeometry& geometry,
                                         std::int64_t logical_start, DamageLog& damage, bool read_ahead)
    : source_(source),
      geometry_(geometry),
      damage_(damage),
      buffer_(PopulatedBuffer::Require(kChunkSize + 2 * kMaxEnsure + kRawSectorSize)),
      sectors_(source, geometry.raw_sectors ? kSectorsPerChunk * kRawSectorSize : 0,
               read_ahead && geometry.raw_sectors && source.Descriptor() >= 0),
      position_(std::max<std::int64_t>(0, logical_start)) {
  if (geometry_.raw_sectors) {
    // A start inside a sector still reads that sector from its beginning; the user data before the
    // start is dropped once, by skip_in_sector_.
    const std::int64_t sector = position_ / kSectorUserDataSize;
    file_position_ = geometry_.first_sector_offset + sector * kRawSectorSize;
    skip_in_sector_ = static_cast<std::size_t>(position_ % kSectorUserDataSize);
  } else {
    file_position_ = position_;
  }
}

std::size_t LogicalStreamReader::Ensure(std::size_t count) {
  count = std::min(count, kMaxEnsure);
  while (Available() < count && !ended_) {
    // Moving the unread bytes to the front leaves room for a full chunk, as fewer than kMaxEnsure
    // remain here. Pointers taken from Data before this call no longer point at the same bytes.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, Available());
      end_ -= begin_;
      begin_ = 0;
    }
    // The end is remembered, so later calls do not try the file again.
    if (!ReadChunk()) ended_ = true;
  }
  return std::min(count, Available());
}

void LogicalStreamReader::Advance(std::size_t count) {
  // Only buffered bytes can be skipped; a longer skip needs Ensure and Advance in turns.
  count = std::min(count, Available());
  begin_ += count;
  position_ += static_cast<std::int64_t>(count);
}

bool LogicalStreamReader::ReadChunk() {
  if (file_position_ >= geometry_.size) return false;
  return geometry_.raw_sectors ? ReadSectorChunk() : ReadPlainChunk();
}

bool LogicalStreamReader::ReadPlainChunk() {
  const std::size_t room = buffer_.size() - end_;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(std::min(room, kChunkSize), geometry_.size - file_position_));
  const auto got = static_cast<std::int64_t>(source_.ReadAt(file_position_, {buffer_.data() + end_, wanted}));
  if (got < static_cast<std::int64_t>(wanted)) damage_.Report(file_position_ + got, "read failure");
  end_ += static_cast<std::size_t>(got);
  file_position_ += got;
  // A short read still counts as progress; only a read that brings nothing ends the stream.
  return got > 0;
}

bool LogicalStreamReader::ReadSectorChunk() {
  // Room is counted in user data, because that is all a sector adds to the buffer, though more raw
  // bytes are read for it.
  const std::size_t room_sectors = (buffer_.size() - end_) / kSectorUserDataSize;
  const std::int64_t left = geometry_.size - file_position_;
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(
      static_cast<std::int64_t>(std::min(room_sectors, kSectorsPerChunk) * kRawSectorSize), left));
  const std::span<const std::uint8_t> read = sectors_.Read(file_position_, wanted);
  const auto got = static_cast<std::int64_t>(read.size());
  if (got < static_cast<std::int64_t>(wanted)) damage_.Report(file_position_ + got, "read failure");
  std::size_t appended = 0;
  for (std::int64_t at = 0; at < got; at += kRawSectorSize) {
    const std::uint8_t* sector = read.data() + at;
    const std::int64_t sector_bytes = std::min<std::int64_t>(kRawSectorSize, got - at);
    // A damaged sector is reported but not dropped: the user data it has is still copied, so a
    // missing sync pattern does not shift the logical offsets after it.
    if (sector_bytes < kSectorHeaderSize + kSectorUserDataSize) {
      damage_.Report(file_position_ + at, "file ends inside a sector");
    } else if (std::memcmp(sector, kCdSyncPattern.data(), kCdSyncPattern.size()) != 0) {
      damage_.Report(file_position_ + at, "sector without its sync pattern");
    }
    // A last sector cut off within its header gives 0 bytes here instead of a negative count.
    const std::int64_t user_bytes = std::clamp<std::int64_t>(sector_bytes - kSectorHeaderSize, 0, kSectorUserDataSize);
    const std::size_t skip = std::min<std::size_t>(skip_in_sector_, static_cast<std::size_t>(user_bytes));
    skip_in_sector_ = 0;
    const std::size_t taken = static_cast<std::size_t>(user_bytes) - skip;
    std::memcpy(buffer_.data() + end_ + appended, sector + kSectorHeaderSize + skip, taken);
    appended += taken;
  }
  end_ += appended;
  file_position_ += got;
  return got > 0;
}

}  // namespace splicery
