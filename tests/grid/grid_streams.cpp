/*
 * Turns a grid's text table into the stream entries that parameterised tests run on. The size
 * picks the table and the folder, each usable line becomes one entry, and the entries of the
 * wanted video kind are kept. Whether a stream's file exists is not looked at while listing; the
 * availability check reports that for one stream, after the tools.
 */
#include "grid_streams.h"

#include <fstream>
#include <map>
#include <sstream>

#include "external_tools.h"

namespace splicery::corpus {

namespace {

struct GridPlace {
  std::filesystem::path table;
  std::filesystem::path folder;
};

GridPlace PlaceOf(GridSize size) {
  if (size == GridSize::kSmall) return {SPLICERY_SMALL_GRID_TABLE, SPLICERY_SMALL_GRID_DIR};
  return {SPLICERY_LARGE_GRID_TABLE, SPLICERY_LARGE_GRID_DIR};
}

GridVideo VideoNamed(const std::string& text) {
  static const std::map<std::string, GridVideo> videos = {
      {"mpeg1", GridVideo::kMpeg1}, {"mpeg2", GridVideo::kMpeg2}, {"mpeg1+second", GridVideo::kSecondVideo}};
  // A word outside these three makes at() throw, so a misspelt table line does not just drop its
  // stream.
  return videos.at(text);
}

}  // namespace

std::vector<GridStream> GridStreams(GridSize size, GridVideo video) {
  const GridPlace place = PlaceOf(size);
  std::ifstream table(place.table);
  std::vector<GridStream> streams;
  for (std::string line; std::getline(table, line);) {
    std::istringstream columns(line);
    std::string name;
    std::string muxer;
    std::string video_text;
    // Blank lines and lines of under three columns fail the extraction; the # test catches longer
    // remarks.
    if (!(columns >> name >> muxer >> video_text) || name[0] == '#') continue;
    GridStream stream{name, VideoNamed(video_text), line, place.folder / (name + ".mpg")};
    if (stream.video == video) streams.push_back(stream);
  }
  return streams;
}

std::string GridUnavailableReason(const GridStream& stream) {
  for (const char* tool : {"ffmpeg", "ffprobe"}) {
    if (!ToolAvailable(tool)) return std::string(tool) + " is not installed";
  }
  if (!std::filesystem::exists(stream.file)) return "no " + stream.file.string() + " (made by the grid.*.make tests)";
  return {};
}

void PrintTo(const GridStream& stream, std::ostream* out) { *out << stream.name; }

}  // namespace splicery::corpus
