// The pictures of the groups decoded last, kept as images, so that a step
// to a picture nearby, forward or back, needs no decoding.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "pictures/group_decoder.h"

class DecodedGroups {
 public:
  // The source and the index must outlive this.
  DecodedGroups(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry,
                const splicery::PictureIndex& index)
      : index_(index), decoder_(source, geometry, index) {}

  // The picture of that display number; null when the decoder failed on it.
  QImage Picture(std::uint32_t number);
  // The group's pictures in display order, decoded unless kept.
  std::vector<QImage> Group(std::size_t gop);
  bool Holds(std::size_t gop) const;
  // The place in the index's list of the group holding the picture.
  std::optional<std::size_t> GroupOf(std::uint32_t number) const;

 private:
  // A few groups: a step back from a group's start finds the group before kept.
  static constexpr std::size_t kKeptGroups = 4;

  const splicery::PictureIndex& index_;
  splicery::GroupDecoder decoder_;
  std::list<std::pair<std::size_t, std::vector<QImage>>> kept_;  // used last first
};
