#include "pictures/luma_thumbnail.h"

#include <algorithm>
#include <cstdlib>

namespace splicery {

namespace {

// Adds a row of samples to the column sums: in blocks of a fixed width, which
// the compiler turns into vector instructions, then the rest one by one.
void AddRow(const std::uint8_t* row, int width, std::uint32_t* sums) {
  constexpr int kBlock = 16;
  int x = 0;
  for (; x + kBlock <= width; x += kBlock) {
    for (int k = 0; k < kBlock; ++k) sums[x + k] += row[x + k];
  }
  for (; x < width; ++x) sums[x] += row[x];
}

}  // namespace

LumaThumbnail ThumbnailOfLuma(const std::uint8_t* plane, int stride, int width, int height) {
  width = std::min(width, kMaxPlaneWidth);
  // Each cell's bounds, as near even as whole samples allow.
  std::array<int, kThumbnailWidth + 1> column_edge{};
  for (int x = 0; x <= kThumbnailWidth; ++x) column_edge[x] = x * width / kThumbnailWidth;
  LumaThumbnail thumbnail{};
  // On the stack, where the samples read cannot alias it.
  std::array<std::uint32_t, kMaxPlaneWidth> column_sums;
  for (int cell_y = 0; cell_y < kThumbnailHeight; ++cell_y) {
    const int top = cell_y * height / kThumbnailHeight;
    const int bottom = (cell_y + 1) * height / kThumbnailHeight;
    std::fill_n(column_sums.begin(), width, 0);
    for (int y = top; y < bottom; ++y)
      AddRow(plane + static_cast<std::ptrdiff_t>(y) * stride, width, column_sums.data());
    for (int cell_x = 0; cell_x < kThumbnailWidth; ++cell_x) {
      std::uint32_t sum = 0;
      for (int x = column_edge[cell_x]; x < column_edge[cell_x + 1]; ++x) sum += column_sums[x];
      const std::uint32_t area =
          static_cast<std::uint32_t>((column_edge[cell_x + 1] - column_edge[cell_x]) * (bottom - top));
      thumbnail[cell_y * kThumbnailWidth + cell_x] = area == 0 ? 0 : static_cast<std::uint8_t>((sum + area / 2) / area);
    }
  }
  return thumbnail;
}

int ThumbnailDistance(const LumaThumbnail& a, const LumaThumbnail& b) {
  int sum = 0;
  for (std::size_t k = 0; k < kThumbnailSamples; ++k) sum += std::abs(a[k] - b[k]);
  return sum;
}

}  // namespace splicery
