// The command line's ranges of pictures, N-M, as edit lists of one source:
// the ranges kept in the order given, or everything but the ranges removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "join/edit_list.h"

namespace splicery {

struct PictureRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// "120-4810"; none unless both are numbers and the first is not past the last.
std::optional<PictureRange> ParsePictureRange(std::string_view text);

EditList KeepRanges(const SourceChoice& source, const std::vector<PictureRange>& kept);

// Overlapping and touching ranges count as one; a range from picture 0 leaves nothing before it.
EditList RemoveRanges(const SourceChoice& source, std::vector<PictureRange> removed);

}  // namespace splicery
