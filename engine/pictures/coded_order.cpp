/*
 * Collects a run of display numbers and sorts them by header offset: if pictures 0 and 1 are B and
 * follow picture 2 in the stream, the result is 2, 0, 1.
 */
#include "pictures/coded_order.h"

#include <algorithm>

namespace splicery {

std::vector<std::uint32_t> CodedOrder(const PictureIndex& index, const GopEntry& first, const GopEntry& last,
                                      std::int64_t end) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = first.first_picture; n < last.first_picture + last.picture_count; ++n) {
    if (index.pictures[n].PictureOffset() < end) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end(), [&](std::uint32_t a, std::uint32_t b) {
    return index.pictures[a].PictureOffset() < index.pictures[b].PictureOffset();
  });
  return numbers;
}

}  // namespace splicery
