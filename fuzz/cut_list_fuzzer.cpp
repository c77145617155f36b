// Fuzzes the cut list reader: whatever it reads holds only what a list can
// say, and the list written from it reads back as the same segments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>
#include <variant>

#include "join/cut_list.h"
#include "scratch_files.h"

namespace {

using namespace splicery;

// Absolute, so that every path read is absolute and reads back the same
// from wherever the written list lies.
const std::filesystem::path kFolder = "/cut-lists";

bool MarkFits(const PictureMark& mark) {
  if (mark.value < 0) return false;
  return mark.unit == PictureMark::Unit::Millisecond || mark.value <= std::numeric_limits<std::uint32_t>::max();
}

void CheckSegment(const Segment& segment) {
  if (!std::filesystem::path(segment.source.path).is_absolute()) fuzz::Violated("a relative path was kept");
  if (SourceFault(segment.source)) fuzz::Violated("a source that names nothing was read");
  if (!MarkFits(segment.first) || (segment.last && !MarkFits(*segment.last))) fuzz::Violated("a mark out of range");
  if (segment.last && segment.first.unit == segment.last->unit && segment.first.value > segment.last->value) {
    fuzz::Violated("FIRST after LAST was read");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ParseCutList(text, kFolder);
  if (const auto* fault = std::get_if<CutListFault>(&parsed)) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (fault->line < 0 || static_cast<std::size_t>(fault->line) > lines) fuzz::Violated("a fault past the last line");
    if (!fault->message.starts_with("Cut list")) fuzz::Violated("a fault message without its prefix");
    return 0;
  }
  const EditList& list = std::get<EditList>(parsed);
  if (list.segments.empty()) fuzz::Violated("an empty list was read");
  for (const Segment& segment : list.segments) CheckSegment(segment);

  const std::string written = CutListText(list);
  const auto reread = ParseCutList(written, "/elsewhere");
  if (!std::holds_alternative<EditList>(reread)) fuzz::Violated("a written list is refused");
  if (std::get<EditList>(reread) != list) fuzz::Violated("a written list reads back as other segments");
  if (CutListText(std::get<EditList>(reread)) != written) fuzz::Violated("a list is written two ways");
  return 0;
}
