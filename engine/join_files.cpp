#include "join_files.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "bytes/new_target.h"
#include "bytes/progress_slice.h"
#include "bytes/quiet_host.h"
#include "exact/exact_cut.h"
#include "faithful/facts_geometry.h"
#include "faithful/source_analysis.h"
#include "frame_exact/frame_exact_segment.h"
#include "index/index_on_thread.h"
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
// How often the break is polled while the overlap finder decodes on a thread of its own.
constexpr std::chrono::milliseconds kOverlapPollInterval{50};

// Where each step before the first byte ends in the join's progress, in
// percent: the sources opened and indexed with the segments planned, the
// overlaps looked for, the segments' formats checked, their ends encoded
// again. The write takes the rest.
struct JoinSteps {
  int opened = 0;
  int trimmed = 0;
  int checked = 0;
  int encoded = 0;
};

JoinSteps StepsOf(const JoinOptions& options) {
  JoinSteps steps;
  steps.opened = 10;
  steps.trimmed = steps.opened + (options.trim_overlap && options.find_overlap != nullptr ? 15 : 0);
  steps.checked = steps.trimmed + 5;
  steps.encoded = steps.checked + (options.reencode != nullptr ? 35 : 0);
  return steps;
}

struct IndexedSource {
  SourceChoice choice;
  std::unique_ptr<ByteSource> source;
  SourceFacts facts;
  PictureIndex index;
};

std::string SegmentText(std::size_t number) { return "segment " + IntegerText(static_cast<std::int64_t>(number)); }

// A source opened and analysed, or the line that tells why it cannot be.
struct OpenedSource {
  std::unique_ptr<IndexedSource> source;
  std::string failure;
};

OpenedSource OpenAnalysed(const SourceChoice& choice) {
  QuietHost quiet;
  std::optional<OpenFiles> files = OpenSourceAndTarget(choice, std::nullopt, quiet);
  if (!files) return {nullptr, quiet.LastLine()};
  auto opened = std::make_unique<IndexedSource>(IndexedSource{choice, std::move(files->source), {}, {}});
  if (AnalyzeSource(opened->source, opened->facts, quiet) != EngineStatus::Completed) {
    return {nullptr, "[ERROR] " + SourceText(choice) + ": " + quiet.LastLine()};
  }
  return {std::move(opened), {}};
}

// The distinct sources of a list in the order its segments first name them,
// opened up to the first that cannot be; with several, all of them files,
// each is indexed on a thread of its own from the start.
struct OpenedSources {
  std::vector<SourceChoice> choices;
  std::vector<OpenedSource> opened;
  std::vector<std::unique_ptr<IndexOnThread>> indexing;  // empty: each is indexed when its turn comes
};

void OpenSources(const EditList& list, OpenedSources& all) {
  for (const Segment& segment : list.segments) {
    if (std::find(all.choices.begin(), all.choices.end(), segment.source) != all.choices.end()) continue;
    all.choices.push_back(segment.source);
    all.opened.push_back(OpenAnalysed(segment.source));
    if (!all.opened.back().source) break;
  }
  const bool files = std::all_of(all.opened.begin(), all.opened.end(), [](const OpenedSource& opened) {
    return opened.source && opened.source->source->Descriptor() >= 0;
  });
  if (all.opened.size() < 2 || !files) return;
  for (const OpenedSource& opened : all.opened) {
    all.indexing.push_back(std::make_unique<IndexOnThread>(*opened.source->source, GeometryOf(opened.source->facts)));
  }
}

// The `number`th source, indexed with the index's progress as the whole of
// `progress`; none, with the reason logged, when it cannot be read. `line`
// says which segment asks for it.
std::unique_ptr<IndexedSource> IndexOpened(OpenedSources& all, std::size_t number, const std::string& line,
                                           EngineHost& progress, bool& user_break) {
  OpenedSource& opened = all.opened[number];
  if (!opened.source) {
    progress.AppendLogLine(LogKind::Writing, opened.failure);
    return nullptr;
  }
  progress.AppendLogLine(LogKind::Writing, line);
  std::optional<PictureIndex> index =
      all.indexing.empty() ? IndexForExactCut(*opened.source->source, opened.source->facts, progress, 100)
                           : all.indexing[number]->Take(progress, 100);
  if (!index) {
    user_break = true;
    return nullptr;
  }
  opened.source->index = std::move(*index);
  return std::move(opened.source);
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
OverlapSide SideOf(const JoinPart& part, bool end, const std::atomic<bool>& stop) {
  const std::optional<PictureRate> rate = part.Rate();
  const auto span = static_cast<std::uint32_t>(rate ? kOverlapSeconds * rate->numerator / rate->denominator : 0);
  const std::uint32_t first = part.plan.first_picture;
  const std::uint32_t last = part.last_shown;
  if (end) return {*part.source, part.geometry, *part.index, last - std::min(span, last - first), last, &stop};
  return {*part.source, part.geometry, *part.index, first, first + std::min(span, last - first), &stop};
}

struct OverlapSearch {
  std::optional<Overlap> overlap;
  std::string failure;
  bool user_break = false;
};

// The finder decodes on a thread of its own while this one polls the user's
// break, which stops it.
OverlapSearch SearchOverlap(const JoinPart& earlier, const JoinPart& later, FindOverlapFunction find,
                            EngineHost& host) {
  OverlapSearch search;
  std::atomic<bool> stop = false;
  const OverlapSide earlier_side = SideOf(earlier, true, stop);
  const OverlapSide later_side = SideOf(later, false, stop);
  std::future<std::optional<Overlap>> finding =
      std::async(std::launch::async, [&] { return find(earlier_side, later_side, search.failure); });
  while (finding.wait_for(kOverlapPollInterval) != std::future_status::ready) {
    if (!search.user_break && TakeUserBreak(host)) {
      search.user_break = true;
      stop = true;
    }
  }
  search.overlap = finding.get();
  return search;
}

// Starts a part after the pictures that repeat the end of the part before it; false after a user break.
bool TrimOverlap(const JoinPart& earlier, JoinPart& later, const JoinOptions& options, EngineHost& host) {
  const OverlapSearch search = SearchOverlap(earlier, later, options.find_overlap, host);
  if (search.user_break) return false;
  const std::optional<Overlap>& overlap = search.overlap;
  if (!search.failure.empty()) {
    host.AppendLogLine(LogKind::Writing, "[WARN] Overlap: " + search.failure);
    return true;
  }
  if (!overlap || overlap->later_last >= later.last_shown) {
    host.AppendLogLine(LogKind::Writing, "[INFO] Overlap: none found between " + earlier.name + " and " + later.name);
    return true;
  }
  host.AppendLogLine(LogKind::Writing, "[INFO] Overlap: pictures " + IntegerText(overlap->later_first) + "-" +
                                           IntegerText(overlap->later_last) + " of " + later.name +
                                           " repeat pictures " + IntegerText(overlap->earlier_first) + "-" +
                                           IntegerText(overlap->earlier_last) + " of " + earlier.name);
  later = PlanJoinPart(later.name, *later.source, later.geometry, *later.index, overlap->later_last + 1,
                       later.plan.last_picture, host);
  // An exact cut starts on the I picture at or before the first new picture.
  const std::uint32_t repeated = later.first_asked - later.first_shown;
  if (options.reencode == nullptr && repeated > 0) {
    host.AppendLogLine(LogKind::Writing, "[INFO] Overlap: the seam repeats " + IntegerText(repeated) +
                                             (repeated == 1 ? " picture; --frame-exact removes it"
                                                            : " pictures; --frame-exact removes them"));
  }
  return true;
}

struct JoinSources {
  std::vector<std::unique_ptr<IndexedSource>> sources;
  std::vector<JoinPart> parts;
  bool user_break = false;
  bool failed = false;
};

std::size_t SourceCount(const EditList& list) {
  std::vector<SourceChoice> seen;
  for (const Segment& segment : list.segments) {
    if (std::find(seen.begin(), seen.end(), segment.source) == seen.end()) seen.push_back(segment.source);
  }
  return seen.size();
}

// Every source opened and indexed once, however many segments take it; the
// break polled before each segment. Each source's index takes its share of `progress`.
JoinSources OpenParts(const EditList& list, ProgressSlice& progress) {
  JoinSources opened;
  OpenedSources all;
  OpenSources(list, all);
  const std::size_t sources = SourceCount(list);
  const std::string of_all = " of " + IntegerText(static_cast<std::int64_t>(list.segments.size())) + ": ";
  for (std::size_t i = 0; i < list.segments.size(); ++i) {
    opened.user_break = TakeUserBreak(progress);
    if (opened.user_break) return opened;
    const Segment& segment = list.segments[i];
    auto found = std::find_if(opened.sources.begin(), opened.sources.end(),
                              [&](const auto& source) { return source->choice == segment.source; });
    if (found == opened.sources.end()) {
      const std::size_t number = opened.sources.size();
      ProgressSlice indexing(progress, number, sources);
      const std::string line = "[INFO] Indexing segment " + IntegerText(static_cast<std::int64_t>(i + 1)) + of_all +
                               SourceText(segment.source);
      std::unique_ptr<IndexedSource> source = IndexOpened(all, number, line, indexing, opened.user_break);
      if (!source) {
        opened.failed = !opened.user_break;
        return opened;
      }
      opened.sources.push_back(std::move(source));
      found = std::prev(opened.sources.end());
    }
    if (std::optional<JoinPart> part = PartOf(segment, i + 1, **found, progress)) {
      opened.parts.push_back(std::move(*part));
    }
  }
  return opened;
}

// Each part after another source's starts after the pictures that repeat its end; false after a user break.
bool TrimOverlaps(std::vector<JoinPart>& parts, const JoinOptions& options, ProgressSlice& progress) {
  for (std::size_t i = 1; i < parts.size(); ++i) {
    progress.SetStepsDone(i - 1, parts.size() - 1);
    if (TakeUserBreak(progress)) return false;
    if (parts[i].source != parts[i - 1].source && !TrimOverlap(parts[i - 1], parts[i], options, progress)) {
      return false;
    }
  }
  return true;
}

// Each part's format, read near its cut's start, checked against the first
// one's (JoinError when they differ); false after a user break.
bool CheckFormats(const std::vector<JoinPart>& parts, ProgressSlice& progress) {
  std::vector<SegmentFormat> formats;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    progress.SetStepsDone(i, parts.size());
    if (TakeUserBreak(progress)) return false;
    formats.push_back(FormatOf(parts[i]));
  }
  RefuseUnlikeSegments(formats);
  return true;
}

// Every part's ends encoded again; false after a user break.
bool MakePartsFrameExact(std::vector<JoinPart>& parts, ReencodeFunction reencode, ProgressSlice& progress) {
  progress.AppendLogLine(LogKind::Writing, "[INFO] Frame-exact: encoding the ends of " +
                                               IntegerText(static_cast<std::int64_t>(parts.size())) +
                                               (parts.size() == 1 ? " segment" : " segments") + " again");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    progress.SetStepsDone(i, parts.size());
    const std::optional<double> start = i > 0 ? parts[i - 1].end_fullness : std::nullopt;
    if (!MakeFrameExact(parts[i], start, reencode, progress)) return false;
  }
  return true;
}

// The parts to write, in `opened`: the sources opened, the overlaps trimmed,
// the segments checked and made frame-exact. Returns the status after a
// user break or a source that cannot be read, none when the parts are ready.
std::optional<EngineStatus> PrepareParts(const EditList& list, const JoinOptions& options, JoinSources& opened,
                                         EngineHost& host) {
  const JoinSteps steps = StepsOf(options);
  ProgressSlice opening(host, 0, steps.opened);
  opened = OpenParts(list, opening);
  if (opened.user_break) return EngineStatus::UserBreak;
  if (opened.failed) return EngineStatus::WriteFailed;
  if (opened.parts.empty()) throw JoinError("Join: every segment lies past the end of its source");
  ProgressSlice trimming(host, steps.opened, steps.trimmed);
  if (options.trim_overlap && options.find_overlap != nullptr && !TrimOverlaps(opened.parts, options, trimming)) {
    return EngineStatus::UserBreak;
  }
  ProgressSlice checking(host, steps.trimmed, steps.checked);
  if (!CheckFormats(opened.parts, checking)) return EngineStatus::UserBreak;
  ProgressSlice encoding(host, steps.checked, steps.encoded);
  if (options.reencode != nullptr && !MakePartsFrameExact(opened.parts, options.reencode, encoding)) {
    return EngineStatus::UserBreak;
  }
  return std::nullopt;
}

// Writes the parts to the open target, the write's progress from `from` on, and closes it.
EngineStatus WriteParts(const std::vector<JoinPart>& parts, FileHandle& target, int from, EngineHost& host) {
  std::unique_ptr<ByteSource> no_source;
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  if (!output) return RefuseForMemory(no_source, target, host);
  try {
    ProgressSlice writing(host, from, 99);
    const bool done = WriteJoinedParts(parts, *output, writing);
    return FinishWrite(*output, no_source, target, host, WriteEndOf(!done));
  } catch (const PlatformError& error) {
    host.AppendLogLine(LogKind::Writing, std::string("[ERROR] ") + error.what());
    return FinishWrite(*output, no_source, target, host, WriteEnd::Failed);
  }
}

// Creates the target and writes the parts; a target this created and wrote
// nothing to is removed again.
EngineStatus WriteTarget(const std::vector<JoinPart>& parts, const std::string& target_path, int from,
                         EngineHost& host) {
  NewTarget new_target(target_path);
  FileHandle target = FileHandle::Create(target_path);
  if (!target.IsOpen()) {
    host.AppendLogLine(LogKind::Writing, "[ERROR] Error writting target file: " + target_path);
    return EngineStatus::WriteFailed;
  }
  const EngineStatus status = WriteParts(parts, target, from, host);
  new_target.RemoveIfUnwritten();
  return status;
}

}  // namespace

EngineStatus WriteJoin(const EditList& list, const std::string& target_path, const JoinOptions& options,
                       EngineHost& host) {
  if (list.segments.empty()) throw JoinError("Join: the list names no segment");
  host.FocusBreakControl();
  host.SetProgress(0);
  JoinSources opened;
  if (const std::optional<EngineStatus> stopped = PrepareParts(list, options, opened, host)) return *stopped;
  return WriteTarget(opened.parts, target_path, StepsOf(options).encoded, host);
}

}  // namespace splicery
