// An edit list: the ranges of pictures to keep, from one source or many, in
// the order they are written as one stream.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "disc/source_choice.h"

namespace splicery {

// A picture named by its display number, or by the time it is shown at.
struct PictureMark {
  enum class Unit { Picture, Millisecond };
  Unit unit = Unit::Picture;
  std::int64_t value = 0;

  bool operator==(const PictureMark&) const = default;
};

struct Segment {
  SourceChoice source;
  PictureMark first;
  // None: to the source's last whole picture. A segment without one whose
  // first picture lies past the source's end is empty and left out.
  std::optional<PictureMark> last;

  bool operator==(const Segment&) const = default;
};

struct EditList {
  std::vector<Segment> segments;

  bool operator==(const EditList&) const = default;
};

}  // namespace splicery
