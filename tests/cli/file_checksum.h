// A checksum of a whole file, to show that a run left the source unchanged.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace splicery {

struct FileChecksum {
  std::int64_t size = -1;
  std::uint64_t hash = 0;
  bool operator==(const FileChecksum&) const = default;
};

// FNV-1a over the offset and bytes of every data extent and over the size.
// Holes read as zeros and are skipped, so the 2 GiB sparse source costs
// nothing; writing anything into a hole turns it into data and shows.
inline FileChecksum ChecksumOf(const std::string& path) {
  FileChecksum sum;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return sum;
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&hash](std::uint64_t value) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ULL;
  };
  const off_t size = ::lseek(file, 0, SEEK_END);
  std::vector<std::uint8_t> chunk(1 << 16);
  for (off_t data = ::lseek(file, 0, SEEK_DATA); data >= 0 && data < size; data = ::lseek(file, data, SEEK_DATA)) {
    const off_t hole = ::lseek(file, data, SEEK_HOLE);
    mix(static_cast<std::uint64_t>(data));
    ::lseek(file, data, SEEK_SET);
    for (off_t left = hole - data; left > 0;) {
      const ssize_t got = ::read(file, chunk.data(), static_cast<std::size_t>(std::min<off_t>(left, chunk.size())));
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) hash = (hash ^ chunk[static_cast<std::size_t>(i)]) * 1099511628211ULL;
      left -= got;
    }
    data = hole;
  }
  ::close(file);
  mix(static_cast<std::uint64_t>(size));
  sum.size = size;
  sum.hash = hash;
  return sum;
}

}  // namespace splicery
