// The order in which a decoder receives the indexed pictures: the order of
// their picture headers in the stream, not the order they are shown in.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "index/picture_index.h"

namespace splicery {

// The display numbers of the indexed pictures in groups `first` to `last`
// whose start codes lie before `end`, in coded order.
std::vector<std::uint32_t> CodedOrder(const PictureIndex& index, const GopEntry& first, const GopEntry& last,
                                      std::int64_t end = std::numeric_limits<std::int64_t>::max());

}  // namespace splicery
