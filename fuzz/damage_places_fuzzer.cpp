// Fuzzes where damage lies in a stream: from random pictures (offsets in any
// order against their display numbers, ties allowed) and random damaged
// sectors, the pictures each sector touches must be those a plain walk over
// the pictures in file order finds, the text must name them, and the report
// that carries them must read back.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/cd_sector.h"
#include "disc/sector_check.h"
#include "rip/damage_places.h"
#include "rip/rip_report.h"
#include "scratch_files.h"

namespace {

using namespace splicery;

constexpr std::int64_t kLargestOffset = std::int64_t{1} << 40;

// The pictures whose data, from their offset to the next picture's in the
// file, touches [first, end), found by walking every picture.
std::optional<PictureSpan> WalkedSpan(std::vector<std::pair<std::int64_t, std::uint32_t>> pictures, std::int64_t first,
                                      std::int64_t end) {
  if (end <= first) return std::nullopt;
  std::sort(pictures.begin(), pictures.end());
  std::optional<PictureSpan> span;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    const std::int64_t next = n + 1 < pictures.size() ? pictures[n + 1].first : INT64_MAX;
    if (pictures[n].first >= end || next < first) continue;
    const std::uint32_t number = pictures[n].second;
    if (!span) span = PictureSpan{number, number};
    span->first = std::min(span->first, number);
    span->last = std::max(span->last, number);
  }
  return span;
}

void CheckText(const std::optional<PictureSpan>& span, const std::optional<PictureRate>& rate) {
  const std::string text = PictureSpanText(span, rate);
  if (!span) {
    if (text != "before the first picture") fuzz::Violated("no pictures named as some");
    return;
  }
  const std::string numbers = span->first == span->last
                                  ? "picture " + std::to_string(span->first)
                                  : "pictures " + std::to_string(span->first) + "-" + std::to_string(span->last);
  if (text.rfind(numbers, 0) != 0) fuzz::Violated("the text names other pictures: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 300);
  PictureIndex index;
  std::vector<std::pair<std::int64_t, std::uint32_t>> pictures;
  for (std::uint32_t number = 0; number < count; ++number) {
    const std::int64_t offset = input.ConsumeIntegralInRange<std::int64_t>(0, kLargestOffset);
    index.pictures.emplace_back(offset, offset, PictureCodingType::Intra);
    pictures.emplace_back(offset, number);
  }
  SequenceHeaderEntry header;
  header.rate_code = input.ConsumeIntegralInRange<int>(0, 15);
  if (input.ConsumeBool()) index.sequence_headers.push_back(header);
  const PicturePlaces places(index);

  RipReport report;
  TrackEntry track;
  track.track = 2;
  track.output = "out.mpg";
  track.chapters = "out.chapters.txt";
  track.sha256 = std::string(64, '0');
  while (input.remaining_bytes() > 0) {
    const std::int64_t sector = input.ConsumeIntegralInRange<std::int64_t>(0, kLargestOffset / kSectorUserDataSize);
    const std::int64_t first = sector * kSectorUserDataSize;
    const std::int64_t end = first + input.ConsumeIntegralInRange<std::int64_t>(0, 3 * kSectorUserDataSize);
    const std::optional<PictureSpan> span = places.Touching(first, end);
    const std::optional<PictureSpan> walked = WalkedSpan(pictures, first, end);
    if (span.has_value() != walked.has_value() ||
        (span && (span->first != walked->first || span->last != walked->last))) {
      fuzz::Violated("the pictures touched are not those a walk finds");
    }
    if (span && (span->first > span->last || span->last >= count)) fuzz::Violated("a span out of the index");
    CheckText(span, places.Rate());
    track.damage.push_back({sector, sector, kEdcMismatch, first, span, places.Rate()});
  }
  report.tracks.push_back(track);
  const auto finished = FinishedOutputs(ReportJson(report));
  if (finished.size() != 1 || finished.begin()->second.output != "out.mpg" ||
      DamagedSectorCount(track) != track.damage.size()) {
    fuzz::Violated("the report does not read back");
  }
  return 0;
}
