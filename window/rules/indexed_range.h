// Page 2's range as the index numbers its pictures, which is how a segment
// names them: the exact cut counts the index's pictures already; a faithful
// cut's frames are estimates, and its ends are the pictures it begins and
// ends with.
#pragma once

#include <cstdint>
#include <optional>

#include "bytes/byte_source.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"

struct IndexedRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;

  bool operator==(const IndexedRange&) const = default;
};

// None when the range holds no picture of the index. An exact end past the
// last picture ends the range there.
std::optional<IndexedRange> ExactIndexedRange(const splicery::PictureIndex& index, std::int32_t start,
                                              std::int32_t end);
std::optional<IndexedRange> FaithfulIndexedRange(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                                                 const splicery::PictureIndex& index, std::int32_t start_frame,
                                                 std::int32_t end_frame);
