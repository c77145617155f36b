/*
 * Gathers the target's bytes as a list of pieces, some in its own buffer and some left where the
 * caller has them, and sends them to the file in order when the list or the buffer is full or a
 * flush is asked for. committed_ is both the offset of the next write and the count of bytes that
 * arrived, so the descriptor's own position plays no part. A failure sets failed_, after which
 * only the end code is still tried.
 */
#include "output/target_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "mpeg/stream_syntax.h"

namespace splicery {

std::unique_ptr<TargetOutput> TargetOutput::Open(int handle) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBufferSize]);
  if (!buffer) return nullptr;
  return std::unique_ptr<TargetOutput>(new (std::nothrow) TargetOutput(handle, std::move(buffer)));
}

void TargetOutput::BeginWriting() {
  if (began_) return;
  // Set before anything is written, so that a later flush cannot empty bytes this output has put
  // there itself.
  began_ = true;
  // Only a file that holds bytes is emptied, as FileHandle::Create empties one.
  struct stat status {};
  const bool holds_bytes = ::fstat(handle_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size != 0;
  if (holds_bytes && ::ftruncate(handle_, 0) != 0) failed_ = true;
}

void TargetOutput::AddPiece(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0 || failed_) return;
  // Bytes that follow the last piece in memory lengthen it: writes of 12 and then 2036 bytes make
  // one piece of 2048.
  if (!pieces_.empty()) {
    iovec& last = pieces_.back();
    if (static_cast<const std::uint8_t*>(last.iov_base) + last.iov_len == bytes) {
      last.iov_len += count;
      gathered_ += static_cast<std::int64_t>(count);
      return;
    }
  }
  // Linux takes at most 1024 pieces in one pwritev.
  if (pieces_.size() == kMaxPieces) Flush();
  pieces_.push_back({const_cast<std::uint8_t*>(bytes), count});
  gathered_ += static_cast<std::int64_t>(count);
}

void TargetOutput::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty() && !failed_) {
    // Flushing first keeps the gathered pieces of the buffer from being overwritten.
    if (buffered_ == kBufferSize || pieces_.size() == kMaxPieces) Flush();
    const auto count = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(kBufferSize - buffered_));
    std::memcpy(buffer_.get() + buffered_, bytes.data(), count);
    AddPiece(buffer_.get() + buffered_, count);
    buffered_ += static_cast<int>(count);
    bytes = bytes.subspan(count);
  }
}

void TargetOutput::WriteInPlace(std::span<const std::uint8_t> bytes) { AddPiece(bytes.data(), bytes.size()); }

void TargetOutput::Flush() {
  if (!pieces_.empty()) BeginWriting();
  std::size_t first = 0;
  while (first < pieces_.size() && !failed_) {
    const ssize_t put = ::pwritev(handle_, pieces_.data() + first, static_cast<int>(pieces_.size() - first),
                                  static_cast<off_t>(committed_));
    if (put < 0 && errno == EINTR) continue;
    // No progress counts as a failure too, or the loop would not end.
    if (put <= 0) {
      failed_ = true;
      break;
    }
    committed_ += put;
    // Move past what was written; a short write leaves part of a piece.
    auto left = static_cast<std::size_t>(put);
    while (first < pieces_.size() && left >= pieces_[first].iov_len) left -= pieces_[first++].iov_len;
    // With pieces of 100 and 200 bytes and 150 written, the first is passed, 50 are left, and the
    // second now starts 50 bytes on with 150 to go.
    if (left > 0) {
      pieces_[first].iov_base = static_cast<std::uint8_t*>(pieces_[first].iov_base) + left;
      pieces_[first].iov_len -= left;
    }
  }
  // After a failure this drops the unwritten bytes, so that Written() falls back to what arrived.
  pieces_.clear();
  gathered_ = 0;
  buffered_ = 0;
}

std::int64_t TargetOutput::CopyFromFile(int descriptor, std::int64_t offset, std::int64_t count) {
  // The gathered bytes come earlier in the target, and the fallback below needs the buffer free.
  Flush();
  if (count > 0) BeginWriting();
  std::int64_t copied = 0;
  bool in_kernel = true;
  while (copied < count && !failed_) {
    const auto wanted = static_cast<std::size_t>(count - copied);
    ssize_t put = 0;
    if (in_kernel) {
      // The kernel advances these copies, not the files' positions, so a retry starts again from
      // the counts.
      loff_t from = offset + copied;
      loff_t to = committed_;
      put = ::copy_file_range(descriptor, &from, handle_, &to, wanted, 0);
      if (put < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // Not between these two files: through the buffer instead.
        in_kernel = false;
        continue;
      }
    } else {
      const ssize_t got = ::pread(descriptor, buffer_.get(), std::min<std::size_t>(wanted, kBufferSize),
                                  static_cast<off_t>(offset + copied));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the file ends here, or cannot be read further
      put = ::pwrite(handle_, buffer_.get(), static_cast<std::size_t>(got), committed_);
      // A short write is a failure here, but the bytes that did arrive are still counted below.
      if (put >= 0 && put < got) failed_ = true;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      failed_ = true;
      break;
    }
    if (put == 0) break;  // the file ends here
    committed_ += put;
    copied += put;
  }
  return copied;
}

void TargetOutput::FinishWithEndCode() {
  Write(kEndCodeBytes);
  Flush();
  if (!failed_) return;
  // The file is full: give the last bytes that reached it up to the end code.
  const std::int64_t keep = std::max<std::int64_t>(committed_ - static_cast<std::int64_t>(kEndCodeBytes.size()), 0);
  // With 1000 bytes written the file is cut to 996, and the end code takes 996 to 999. failed_
  // stays set, so the caller still learns of the failure.
  if (::ftruncate(handle_, static_cast<off_t>(keep)) != 0) return;
  committed_ = keep;
  if (::pwrite(handle_, kEndCodeBytes.data(), kEndCodeBytes.size(), static_cast<off_t>(keep)) ==
      static_cast<ssize_t>(kEndCodeBytes.size())) {
    committed_ += static_cast<std::int64_t>(kEndCodeBytes.size());
  }
}

}  // namespace splicery
