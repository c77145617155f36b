/*
 * Converts a source between its fields and its PATH or IMAGE#N text, and words what makes one
 * unusable.
 */
#include "join/source_text.h"

#include <charconv>
#include <limits>

namespace splicery {

std::string SourceText(const SourceChoice& source) {
  if (!source.track) return source.path;
  return source.path + '#' + std::to_string(*source.track);
}

SourceChoice SourceOfText(std::string_view text) {
  // The last '#' decides: "a#1.iso#2" is track 2 of "a#1.iso", while "a#1.iso" alone is a path,
  // because "1.iso" is not all digits.
  const std::size_t hash = text.rfind('#');
  if (hash == std::string_view::npos || hash + 1 == text.size()) return {std::string(text), {}};
  const char* digits = text.data() + hash + 1;
  const char* end = text.data() + text.size();
  for (const char* at = digits; at != end; ++at) {
    if (*at < '0' || *at > '9') return {std::string(text), {}};
  }
  int track = 0;
  // On overflow from_chars leaves `track` unchanged; the largest int makes SourceFault refuse it.
  if (std::from_chars(digits, end, track).ec != std::errc()) track = std::numeric_limits<int>::max();
  return {std::string(text.substr(0, hash)), track};
}

std::optional<std::string> SourceFault(const SourceChoice& source) {
  if (source.path.empty()) return source.track ? "names a track but no disc image" : "names no file";
  if (source.track && (*source.track < 1 || *source.track > kLastDiscTrack)) {
    return "names a track no disc has: tracks are 1 to " + std::to_string(kLastDiscTrack);
  }
  return std::nullopt;
}

}  // namespace splicery
