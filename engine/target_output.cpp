/*
 * Gathers bytes in a chunk and passes them on when it is full or flushed, counting what the file
 * took. One failed or short write ends ordinary output for good, and finishing then trades the
 * file's last bytes for the end code.
 */
#include "target_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "file_io.h"
#include "stream_layout.h"

namespace splicery {

std::unique_ptr<TargetOutput> TargetOutput::Open(int handle) {
  std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[kChunkSize]);
  if (!chunk) return nullptr;
  return std::unique_ptr<TargetOutput>(new (std::nothrow) TargetOutput(handle, std::move(chunk)));
}

void TargetOutput::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty() && !failed_) {
    const int room = kChunkSize - pending_;
    const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(room)));
    std::memcpy(chunk_.get() + pending_, bytes.data(), static_cast<std::size_t>(count));
    pending_ += count;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
    if (pending_ == kChunkSize) Flush();
  }
}

void TargetOutput::Put(const std::uint8_t* bytes, int count) {
  const int put = FileWrite(handle_, bytes, count);
  // A short write still counts the bytes that got through, since the end code is later placed by
  // this count.
  if (put > 0) committed_ += put;
  if (put != count) failed_ = true;
}

void TargetOutput::Flush() {
  if (pending_ == 0 || failed_) return;
  Put(chunk_.get(), pending_);
  // Emptied after a failure too, so Written() does not count bytes that never reached the file.
  pending_ = 0;
}

void TargetOutput::FinishWithEndCode() {
  Write(kEndCodeBytes);
  Flush();
  if (!failed_) return;
  // The file is full: give the last bytes that reached it up to the end code.
  const std::int64_t keep = std::max<std::int64_t>(committed_ - static_cast<std::int64_t>(kEndCodeBytes.size()), 0);
  if (::ftruncate(handle_, static_cast<off_t>(keep)) != 0) return;
  // Truncating does not move the file position, so without this seek the end code would land
  // beyond a gap.
  if (FileSeek(handle_, keep, SeekOrigin::Begin) != keep) return;
  committed_ = keep;
  pending_ = 0;
  // failed_ stays set even when this succeeds.
  Put(kEndCodeBytes.data(), static_cast<int>(kEndCodeBytes.size()));
}

}  // namespace splicery
