// Which thumbnails a strip along the track bar shows: the strip is cut into
// cells a thumbnail wide, side by side, and each cell shows the ready
// I picture nearest its centre among those whose place on the track falls
// in it; a cell with none stays empty. So no two overlap, and each stands
// within a cell of its place.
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
