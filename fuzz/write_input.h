// The write fuzzer's input: the start frame text, a newline, the end frame
// text, a newline, then the source file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splicery::fuzz {

struct WriteInput {
  std::string start_text;
  std::string end_text;
  std::string_view source;
};

// Nothing when the input lacks its two text lines.
inline std::optional<WriteInput> SplitWriteInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t first = all.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = all.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return WriteInput{std::string(all.substr(0, first)), std::string(all.substr(first + 1, second - first - 1)),
                    all.substr(second + 1)};
}

inline std::vector<std::uint8_t> JoinWriteInput(const std::string& start_text, const std::string& end_text,
                                                const std::vector<std::uint8_t>& source) {
  std::vector<std::uint8_t> input(start_text.begin(), start_text.end());
  input.push_back('\n');
  input.insert(input.end(), end_text.begin(), end_text.end());
  input.push_back('\n');
  input.insert(input.end(), source.begin(), source.end());
  return input;
}

}  // namespace splicery::fuzz
