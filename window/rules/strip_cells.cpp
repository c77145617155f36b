/*
 * Picks at most one thumbnail for each cell, going from left to right. The places must be sorted
 * by x, as each cell's search starts where the one before it found its first place.
 */
#include "rules/strip_cells.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

std::vector<StripTile> StripTiles(const std::vector<StripPlace>& places, int strip_width, int cell_width,
                                  const std::function<bool(std::uint32_t picture)>& ready) {
  std::vector<StripTile> tiles;
  if (cell_width <= 0 || strip_width < cell_width) return tiles;
  // A strip of 100 with thumbnails of 30 has 3 cells, from 0, 33 and 66, with thumbnails at 0, 35
  // and 70.
  const int cells = strip_width / cell_width;
  auto next = places.begin();
  for (int cell = 0; cell < cells; ++cell) {
    const int from = cell * strip_width / cells;
    const int to = (cell + 1) * strip_width / cells;
    // The first thumbnail starts at the strip's left end and the last ends at its right end.
    const int left = cells == 1 ? 0 : cell * (strip_width - cell_width) / (cells - 1);
    const int centre = left + cell_width / 2;
    std::optional<StripPlace> nearest;
    next = std::lower_bound(next, places.end(), from, [](const StripPlace& place, int x) { return place.x < x; });
    for (auto place = next; place != places.end() && place->x < to; ++place) {
      if (!ready(place->picture)) continue;
      // At equal distance the earlier place stays.
      if (!nearest || std::abs(place->x - centre) < std::abs(nearest->x - centre)) nearest = *place;
    }
    if (nearest) tiles.push_back({nearest->picture, left});
  }
  return tiles;
}
