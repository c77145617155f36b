// Indexes one source and prints its picture count: the picture index alone,
// in a program that loads no decoding libraries, for bench/index_benchmark.sh.
//
// Usage: index_timer SOURCE RAW_SECTORS(0|1) FIRST_SECTOR_OFFSET
#include <cstdio>
#include <cstdlib>

#include "bytes/file_source.h"
#include "index/picture_index.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: %s SOURCE RAW_SECTORS(0|1) FIRST_SECTOR_OFFSET\n", argv[0]);
    return 64;
  }
  const std::unique_ptr<splicery::FileSource> source = splicery::FileSource::Open(argv[1]);
  if (!source) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const splicery::StreamGeometry geometry{std::atoi(argv[2]) != 0, std::atoll(argv[3]), source->Size()};
  const splicery::PictureIndex index = splicery::BuildPictureIndex(*source, geometry);
  std::printf("%zu pictures%s%s\n", index.pictures.size(), index.note.empty() ? "" : "; ", index.note.c_str());
  return 0;
}
