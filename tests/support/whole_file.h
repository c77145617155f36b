// A whole file read in one sized read: the tests read megabytes of streams
// and decoder output, which byte by byte, unoptimised and under the
// sanitizers, cost them seconds each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace splicery {

// The bytes of the file at `path` as Container (std::string or a vector of
// one-byte values); empty when it cannot be read.
template <typename Container = std::string>
Container ReadWholeFile(const std::filesystem::path& path) {
  static_assert(sizeof(typename Container::value_type) == 1);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) return {};
  Container bytes(static_cast<std::size_t>(size), typename Container::value_type{});
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace splicery
