#include "pictures/luma_thumbnail.h"

#include <cstdlib>

namespace splicery {

LumaThumbnail ThumbnailOfLuma(const std::uint8_t* plane, int stride, int width, int height) {
  // Each cell's bounds, as near even as whole samples allow.
  std::array<int, kThumbnailWidth + 1> column_edge{};
  for (int x = 0; x <= kThumbnailWidth; ++x) column_edge[x] = x * width / kThumbnailWidth;
  LumaThumbnail thumbnail{};
  for (int cell_y = 0; cell_y < kThumbnailHeight; ++cell_y) {
    const int top = cell_y * height / kThumbnailHeight;
    const int bottom = (cell_y + 1) * height / kThumbnailHeight;
    std::array<std::uint32_t, kThumbnailWidth> sums{};
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
      for (int cell_x = 0; cell_x < kThumbnailWidth; ++cell_x) {
        std::uint32_t sum = 0;
        for (int x = column_edge[cell_x]; x < column_edge[cell_x + 1]; ++x) sum += row[x];
        sums[cell_x] += sum;
      }
    }
    for (int cell_x = 0; cell_x < kThumbnailWidth; ++cell_x) {
      const std::uint32_t area =
          static_cast<std::uint32_t>((column_edge[cell_x + 1] - column_edge[cell_x]) * (bottom - top));
      thumbnail[cell_y * kThumbnailWidth + cell_x] =
          area == 0 ? 0 : static_cast<std::uint8_t>((sums[cell_x] + area / 2) / area);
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
