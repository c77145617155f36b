// The streams of the small and the large grid, as their tables
// (small_grid.txt, large_grid.txt) list them, and where they are made.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace splicery::corpus {

enum class GridVideo {
  kMpeg1,        // one MPEG-1 video stream
  kMpeg2,        // MPEG-2 video, which the exact cut refuses
  kSecondVideo,  // MPEG-1 video and a second, smaller video stream
};

struct GridStream {
  std::string name;  // a test-name part
  GridVideo video = GridVideo::kMpeg1;
  std::string settings;  // the table's line, for failure messages
  std::filesystem::path file;
};

enum class GridSize { kSmall, kLarge };

// The grid's streams with that video; empty when the table cannot be read.
std::vector<GridStream> GridStreams(GridSize size, GridVideo video);

// Why the grid tests cannot run here (tools or streams missing); empty when they can.
std::string GridUnavailableReason(const GridStream& stream);

void PrintTo(const GridStream& stream, std::ostream* out);

}  // namespace splicery::corpus
