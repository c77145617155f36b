// What a user names as a source.
#pragma once

#include <optional>
#include <string>

namespace splicery {

// A DAT or MPEG file, or a track of a Video CD image (a CUE sheet or a TOC
// file), which reads as the disc's DAT file for that track.
struct SourceChoice {
  std::string path;
  std::optional<int> track;

  bool operator==(const SourceChoice&) const = default;
};

}  // namespace splicery
