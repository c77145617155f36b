// A whole file as bytes, and the end code every target closes with.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace splicery::corpus {

inline constexpr std::array<std::uint8_t, 4> kEndCode = {0x00, 0x00, 0x01, 0xB9};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool EndsWithEndCode(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= kEndCode.size() && std::equal(kEndCode.begin(), kEndCode.end(), bytes.end() - kEndCode.size());
}

}  // namespace splicery::corpus
