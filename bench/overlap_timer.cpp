// Times the overlap finder on two plain MPEG files, each indexed beforehand
// as the join holds them, over their whole ranges: the last minute of the
// first against the first minute of the second. Prints the overlap found and
// the median time of the rounds.
//
// Usage: overlap_timer EARLIER LATER [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bytes/file_source.h"
#include "index/picture_index.h"
#include "pictures/overlap_finder.h"

namespace {

struct IndexedFile {
  std::unique_ptr<splicery::FileSource> source;
  splicery::StreamGeometry geometry;
  splicery::PictureIndex index;
};

bool OpenIndexed(const char* path, IndexedFile& file) {
  file.source = splicery::FileSource::Open(path);
  if (!file.source) return false;
  file.geometry = {false, 0, file.source->Size()};
  file.index = splicery::BuildPictureIndex(*file.source, file.geometry);
  return !file.index.pictures.empty();
}

splicery::OverlapSide WholeRange(const IndexedFile& file) {
  return {*file.source, file.geometry, file.index, 0, static_cast<std::uint32_t>(file.index.pictures.size() - 1)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: %s EARLIER LATER [ROUNDS]\n", argv[0]);
    return 64;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  IndexedFile earlier;
  IndexedFile later;
  if (!OpenIndexed(argv[1], earlier) || !OpenIndexed(argv[2], later)) {
    std::fprintf(stderr, "cannot open and index %s and %s\n", argv[1], argv[2]);
    return 1;
  }
  std::vector<double> seconds;
  std::optional<splicery::Overlap> found;
  for (int round = 0; round < rounds; ++round) {
    std::string failure;
    const auto started = std::chrono::steady_clock::now();
    found = splicery::FindOverlap(WholeRange(earlier), WholeRange(later), failure);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  if (found) {
    std::printf("overlap: earlier %u-%u, later %u-%u\n", found->earlier_first, found->earlier_last, found->later_first,
                found->later_last);
  } else {
    std::printf("overlap: none\n");
  }
  std::printf("seconds: %.3f\n", seconds[seconds.size() / 2]);
  return 0;
}
