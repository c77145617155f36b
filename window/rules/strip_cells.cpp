#include "rules/strip_cells.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

std::vector<StripTile> StripTiles(const std::vector<StripPlace>& places, int strip_width, int cell_width,
                                  const std::function<bool(std::uint32_t picture)>& ready) {
  std::vector<StripTile> tiles;
  if (cell_width <= 0) return tiles;
  auto next = places.begin();
  for (int left = 0; left + cell_width <= strip_width; left += cell_width) {
    const int centre = left + cell_width / 2;
    std::optional<StripPlace> nearest;
    next = std::lower_bound(next, places.end(), left, [](const StripPlace& place, int x) { return place.x < x; });
    for (auto place = next; place != places.end() && place->x < left + cell_width; ++place) {
      if (!ready(place->picture)) continue;
      if (!nearest || std::abs(place->x - centre) < std::abs(nearest->x - centre)) nearest = *place;
    }
    if (nearest) tiles.push_back({nearest->picture, left});
  }
  return tiles;
}
