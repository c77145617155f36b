// Reads a source's logical stream (its MPEG bytes, see stream_geometry.h)
// forward into one buffer, in large positional reads, so that a header can be
// looked at whole wherever sectors split it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/byte_source.h"
#include "bytes/damage_log.h"
#include "bytes/populated_buffer.h"
#include "bytes/prefetched_reads.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

class LogicalStreamReader {
 public:
  // The largest count Ensure can promise.
  static constexpr std::size_t kMaxEnsure = 256 * 1024;

  // With `read_ahead`, raw sectors of a file are read ahead on a thread of
  // their own: for a reader that goes on through much of the source.
  LogicalStreamReader(const ByteSource& source, const StreamGeometry& geometry, std::int64_t logical_start,
                      DamageLog& damage, bool read_ahead = false);

  // Makes up to `count` (at most kMaxEnsure) bytes from Position() available
  // and returns how many are: fewer only at the end of the stream.
  std::size_t Ensure(std::size_t count);
  // Everything read so far from Position() on.
  std::size_t Available() const { return end_ - begin_; }
  const std::uint8_t* Data() const { return buffer_.data() + begin_; }
  std::int64_t Position() const { return position_; }
  void Advance(std::size_t count);
  // How far into the file reading has come, for progress.
  std::int64_t FileBytesRead() const { return file_position_; }
  const StreamGeometry& Geometry() const { return geometry_; }

 private:
  // Appends the next chunk of the file; false when the file has no more.
  bool ReadChunk();
  bool ReadPlainChunk();
  bool ReadSectorChunk();

  const ByteSource& source_;
  StreamGeometry geometry_;
  DamageLog& damage_;
  PopulatedBuffer buffer_;
  PrefetchedReads sectors_;  // raw sectors before their user data is taken out
  std::size_t begin_ = 0;    // Position() in the buffer
  std::size_t end_ = 0;
  std::int64_t position_;           // logical offset of buffer_[begin_]
  std::int64_t file_position_ = 0;  // next file offset to read
  std::size_t skip_in_sector_ = 0;  // user-data bytes of the first sector before the start
  bool ended_ = false;
};

}  // namespace splicery
