#include "join/picture_ranges.h"

namespace splicery {

std::optional<PictureRange> ParsePictureRange(std::string_view) { return std::nullopt; }

EditList KeepRanges(const SourceChoice&, const std::vector<PictureRange>&) { return {}; }

EditList RemoveRanges(const SourceChoice&, std::vector<PictureRange>) { return {}; }

}  // namespace splicery
