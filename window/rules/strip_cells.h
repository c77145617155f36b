// Which thumbnails a strip along the track bar shows: the strip is cut into
// as many cells as thumbnails fit side by side, the room left over shared
// among them so that they reach from end to end, and each cell shows the
// ready I picture nearest its thumbnail's centre among those whose place on
// the track falls in it; a cell with none stays empty. So no two overlap, none leaves
// a band empty at the strip's end, and each stands within a cell of its place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct StripPlace {
  std::uint32_t picture;
  int x;  // where the picture stands on the strip
};

struct StripTile {
  std::uint32_t picture;
  int left;  // the thumbnail's left edge
};

// `places` in order of x; `ready` tells whether a picture's thumbnail can be drawn.
std::vector<StripTile> StripTiles(const std::vector<StripPlace>& places, int strip_width, int cell_width,
                                  const std::function<bool(std::uint32_t picture)>& ready);
