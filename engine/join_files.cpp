#include "join_files.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "bytes/quiet_host.h"
#include "exact/exact_cut.h"
#include "faithful/facts_geometry.h"
#include "faithful/source_analysis.h"
#include "frame_exact/frame_exact_segment.h"
#include "join/cut_list.h"
#include "join/join_error.h"
#include "join/join_writer.h"
#include "join/segment_format.h"
#include "numbers/number_text.h"
#include "open_files.h"
#include "output/target_output.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// The overlap between discs is looked for in this much of each side.
constexpr double kOverlapSeconds = 60.0;

struct IndexedSource {
  SourceChoice choice;
  std::unique_ptr<ByteSource> source;
  SourceFacts facts;
  PictureIndex index;
};

std::string SegmentText(std::size_t number) { return "segment " + IntegerText(static_cast<std::int64_t>(number)); }

// Opens, analyses and indexes a source; none, with the reason logged, when it cannot be read.
std::unique_ptr<IndexedSource> OpenIndexed(const SourceChoice& choice, EngineHost& host, bool& user_break) {
  QuietHost quiet;
  std::optional<OpenFiles> files = OpenSourceAndTarget(choice, std::nullopt, quiet);
  if (!files) {
    host.AppendLogLine(LogKind::Writing, quiet.LastLine());
    return nullptr;
  }
  auto opened = std::make_unique<IndexedSource>(IndexedSource{choice, std::move(files->source), {}, {}});
  if (AnalyzeSource(opened->source, opened->facts, quiet) != EngineStatus::Completed) {
    host.AppendLogLine(LogKind::Writing, "[ERROR] " + SourceText(choice) + ": " + quiet.LastLine());
    return nullptr;
  }
  std::optional<PictureIndex> index = IndexForExactCut(*opened->source, opened->facts, host);
  if (!index) {
    user_break = true;
    return nullptr;
  }
  opened->index = std::move(*index);
  return opened;
}

std::optional<PictureRate> FirstRate(const PictureIndex& index) {
  if (index.sequence_headers.empty()) return std::nullopt;
  return PictureRateOfCode(index.sequence_headers.front().rate_code);
}

std::uint32_t PictureOf(const PictureMark& mark, const PictureIndex& index) {
  const std::optional<PictureRate> rate = FirstRate(index);
  std::int64_t number = mark.value;
  if (mark.unit == PictureMark::Unit::Millisecond) number = rate ? PictureAtMilliseconds(mark.value, *rate) : 0;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(number, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The cut of a segment; none for an open one that starts past its source's end.
std::optional<JoinPart> PartOf(const Segment& segment, std::size_t number, const IndexedSource& source,
                               EngineHost& host) {
  const std::uint32_t first = PictureOf(segment.first, source.index);
  if (!segment.last && first >= source.index.pictures.size()) return std::nullopt;
  const std::optional<std::uint32_t> last =
      segment.last ? std::optional(PictureOf(*segment.last, source.index)) : std::nullopt;
  try {
    return PlanJoinPart(SourceText(source.choice), *source.source, GeometryOf(source.facts), source.index, first, last,
                        host);
  } catch (const ExactCutError& error) {
    throw JoinError("Join: " + SegmentText(number) + ": " + error.what());
  }
}

// Side of a join where an overlap is looked for: the last or the first minute of a cut.
OverlapSide SideOf(const JoinPart& part, bool end) {
  const std::optional<PictureRate> rate = part.Rate();
  const auto span = static_cast<std::uint32_t>(rate ? kOverlapSeconds * rate->numerator / rate->denominator : 0);
  const std::uint32_t first = part.plan.first_picture;
  const std::uint32_t last = part.last_shown;
  if (end) return {*part.source, part.geometry, *part.index, last - std::min(span, last - first), last};
  return {*part.source, part.geometry, *part.index, first, first + std::min(span, last - first)};
}

// Starts a part after the pictures that repeat the end of the part before it.
void TrimOverlap(const JoinPart& earlier, JoinPart& later, const JoinOptions& options, EngineHost& host) {
  std::string failure;
  const std::optional<Overlap> overlap = options.find_overlap(SideOf(earlier, true), SideOf(later, false), failure);
  if (!failure.empty()) {
    host.AppendLogLine(LogKind::Writing, "[WARN] Overlap: " + failure);
    return;
  }
  if (!overlap || overlap->later_last >= later.last_shown) {
    host.AppendLogLine(LogKind::Writing, "[INFO] Overlap: none found between " + earlier.name + " and " + later.name);
    return;
  }
  host.AppendLogLine(LogKind::Writing, "[INFO] Overlap: pictures " + IntegerText(overlap->later_first) + "-" +
                                           IntegerText(overlap->later_last) + " of " + later.name +
                                           " repeat pictures " + IntegerText(overlap->earlier_first) + "-" +
                                           IntegerText(overlap->earlier_last) + " of " + earlier.name);
  later = PlanJoinPart(later.name, *later.source, later.geometry, *later.index, overlap->later_last + 1,
                       later.plan.last_picture, host);
}

struct JoinSources {
  std::vector<std::unique_ptr<IndexedSource>> sources;
  std::vector<JoinPart> parts;
  bool user_break = false;
  bool failed = false;
};

// Every source opened and indexed once, however many segments take it.
JoinSources OpenParts(const EditList& list, EngineHost& host) {
  JoinSources opened;
  for (std::size_t i = 0; i < list.segments.size(); ++i) {
    const Segment& segment = list.segments[i];
    auto found = std::find_if(opened.sources.begin(), opened.sources.end(),
                              [&](const auto& source) { return source->choice == segment.source; });
    if (found == opened.sources.end()) {
      std::unique_ptr<IndexedSource> source = OpenIndexed(segment.source, host, opened.user_break);
      if (!source) {
        opened.failed = !opened.user_break;
        return opened;
      }
      opened.sources.push_back(std::move(source));
      found = std::prev(opened.sources.end());
    }
    if (std::optional<JoinPart> part = PartOf(segment, i + 1, **found, host)) opened.parts.push_back(std::move(*part));
  }
  return opened;
}

}  // namespace

EngineStatus WriteJoin(const EditList& list, const std::string& target_path, const JoinOptions& options,
                       EngineHost& host) {
  if (list.segments.empty()) throw JoinError("Join: the list names no segment");
  host.FocusBreakControl();
  JoinSources opened = OpenParts(list, host);
  if (opened.user_break) return EngineStatus::UserBreak;
  if (opened.failed) return EngineStatus::WriteFailed;
  if (opened.parts.empty()) throw JoinError("Join: every segment lies past the end of its source");
  if (options.trim_overlap && options.find_overlap != nullptr) {
    for (std::size_t i = 1; i < opened.parts.size(); ++i) {
      if (opened.parts[i].source != opened.parts[i - 1].source) {
        TrimOverlap(opened.parts[i - 1], opened.parts[i], options, host);
      }
    }
  }
  std::vector<SegmentFormat> formats;
  for (const JoinPart& part : opened.parts) formats.push_back(FormatOf(part));
  RefuseUnlikeSegments(formats);
  if (options.reencode != nullptr) {
    for (JoinPart& part : opened.parts) MakeFrameExact(part, options.reencode);
  }

  FileHandle target = FileHandle::Create(target_path);
  if (!target.IsOpen()) {
    host.AppendLogLine(LogKind::Writing, "[ERROR] Error writting target file: " + target_path);
    return EngineStatus::WriteFailed;
  }
  std::unique_ptr<ByteSource> no_source;
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  if (!output) return RefuseForMemory(no_source, target, host);
  try {
    const bool done = WriteJoinedParts(opened.parts, *output, host);
    return FinishWrite(*output, no_source, target, host, !done);
  } catch (const PlatformError& error) {
    host.AppendLogLine(LogKind::Writing, std::string("[ERROR] ") + error.what());
    FinishWrite(*output, no_source, target, host, false);
    return EngineStatus::WriteFailed;
  }
}

}  // namespace splicery
