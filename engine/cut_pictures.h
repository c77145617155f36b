// The pictures at both ends of a cut, as an indexed source shows them: the
// I picture the cut begins with and the last whole picture before its end.
#pragma once

#include <cstdint>
#include <optional>

#include "bytes/byte_source.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"

namespace splicery {

// The I picture a cut from `start_frame` begins with: the one at the place a
// write starts from; none when no I picture follows it. A frame count of 0
// raises FloatingPointError.
std::optional<std::uint32_t> FirstPictureOfCut(const ByteSource& source, const SourceFacts& facts,
                                               const PictureIndex& index, std::int32_t start_frame);

// The last picture in display order whose data lies wholly before the place a
// cut to `end_frame` stops: a picture's data is taken to run to the next
// picture header in the file. None when no picture ends before it.
std::optional<std::uint32_t> LastPictureOfCut(const SourceFacts& facts, const PictureIndex& index,
                                              std::int32_t end_frame);

struct ExactCutEnds {
  std::optional<std::uint32_t> first;
  std::optional<std::uint32_t> last;
};

// The first and last pictures of an exact cut from picture `start` to
// `end`: an end past the last picture ends the cut there; none where the cut
// cannot be made.
ExactCutEnds ExactCutEndsOf(const PictureIndex& index, std::int32_t start, std::int32_t end);

}  // namespace splicery
