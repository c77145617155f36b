// How long the window takes, after a mark stops, to have the picture at a
// cut's start and the one at its end: the place a cut begins, the picture
// there and its decoding, timed for frames spread over the source. The
// index is built once beforehand, as the window builds it in the background.
//
// Usage: picture_latency SOURCE [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bytes/file_source.h"
#include "cut_pictures.h"
#include "faithful/facts_geometry.h"
#include "mpeg/stream_geometry.h"
#include "pictures/picture_decoder.h"
#include "recording_host.h"
#include "stream_engine.h"

int main(int argc, char** argv) {
  using namespace splicery;
  if (argc < 2) {
    std::fprintf(stderr, "Usage: %s SOURCE [FRAMES]\n", argv[0]);
    return 64;
  }
  const int samples = argc > 2 ? std::atoi(argv[2]) : 40;
  std::unique_ptr<ByteSource> source = FileSource::Open(argv[1]);
  RecordingHost host;
  SourceFacts facts;
  if (!source || AnalyzeSource(source, facts, host) != EngineStatus::Completed) {
    std::fprintf(stderr, "cannot analyse %s\n", argv[1]);
    return 1;
  }
  const StreamGeometry geometry = GeometryOf(facts);
  const PictureIndex index = BuildPictureIndex(*source, geometry);

  std::vector<double> milliseconds;
  for (int k = 0; k < samples; ++k) {
    const std::int32_t frame = static_cast<std::int32_t>((static_cast<std::int64_t>(facts.TotalFrames) * k) / samples);
    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::uint32_t> first = FirstPictureOfCut(*source, facts, index, frame);
    const std::optional<std::uint32_t> last = LastPictureOfCut(facts, index, frame);
    for (const std::optional<std::uint32_t>& picture : {first, last}) {
      if (picture && !DecodePicture(*source, geometry, index, *picture).error.empty()) {
        std::fprintf(stderr, "picture %u does not decode\n", *picture);
      }
    }
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  const double median = milliseconds[milliseconds.size() / 2];
  const double worst = milliseconds.back();
  std::printf("%zu pictures indexed; both pictures of a mark, %d marks: median %.1f ms, worst %.1f ms\n",
              index.pictures.size(), samples, median, worst);
  std::printf("goal: a picture within 100 ms after a mark stops: %s\n", worst <= 100.0 ? "met" : "MISSED");
  return 0;
}
