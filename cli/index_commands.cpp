/*
 * Lists a source's pictures, runs its stream through a decoder model, or writes one picture as
 * PNG. Each command first opens and analyses the source through a shared helper, which hands back
 * either the loaded state or an exit status whose reason is already on standard error, so the
 * command just returns that status. Listing and preview also need the picture index, which is
 * built from the opened source and the geometry in its facts, so analysis has to succeed first.
 * Results go to standard output, failures to standard error.
 */
#include "index_commands.h"

#include <array>
#include <cstdio>
#include <variant>

#include "bytes/quiet_host.h"
#include "clock/stream_verification.h"
#include "clock_report_lines.h"
#include "exit_status.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_geometry.h"
#include "numbers/number_text.h"
#include "picture_module_loader.h"

namespace splicery {

namespace {

// The index stays default-built unless OpenAndIndex fills it, so a command that calls
// OpenAndAnalyse alone must not look for pictures in it.
struct IndexedSource {
  OpenFiles files;
  SourceFacts facts;
  PictureIndex index;
};

// Opens and analyses the source without its log; on failure prints why and
// returns the exit status.
std::variant<IndexedSource, int> OpenAndAnalyse(const SourceChoice& choice) {
  // The host keeps the log off the console; its last line is printed as the reason when opening or
  // analysing fails.
  QuietHost host;
  std::optional<OpenFiles> files = OpenSourceAndTarget(choice, std::nullopt, host);
  if (!files) {
    std::fprintf(stderr, "%s\n", host.LastLine().c_str());
    return kExitFailed;
  }
  IndexedSource indexed{std::move(*files), {}, {}};
  // Analysis can fail in two ways: a status other than Completed, which sets the exit status, or a
  // PlatformError, which ends as kExitFailed.
  try {
    const EngineStatus analysed = AnalyzeSource(indexed.files.source, indexed.facts, host);
    if (analysed != EngineStatus::Completed) {
      std::fprintf(stderr, "%s\n", host.LastLine().c_str());
      return ExitStatusOf(analysed);
    }
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
  return indexed;
}

// As OpenAndAnalyse, and the source indexed.
std::variant<IndexedSource, int> OpenAndIndex(const SourceChoice& choice) {
  auto opened = OpenAndAnalyse(choice);
  // After a failure get_if yields null, and the exit status passes through unchanged.
  if (IndexedSource* indexed = std::get_if<IndexedSource>(&opened)) {
    indexed->index = BuildPictureIndex(*indexed->files.source, GeometryOf(indexed->facts));
  }
  return opened;
}

// The rate of the first sequence header serves for the whole stream. Without a header, or with a
// rate code that gives no rate, the time is "?" and the listing goes on.
std::string TimeOf(const PictureIndex& index, std::int64_t number) {
  const std::optional<PictureRate> rate =
      index.sequence_headers.empty() ? std::nullopt : PictureRateOfCode(index.sequence_headers.front().rate_code);
  return rate ? MillisecondTimeText(number, *rate) : "?";
}

}  // namespace

int RunFrames(const SourceChoice& choice) {
  auto opened = OpenAndIndex(choice);
  if (const int* status = std::get_if<int>(&opened)) return *status;
  const PictureIndex& index = std::get<IndexedSource>(opened).index;
  // Indexed by the numeric picture type: slots 1, 2 and 3 are printed as I, P and B in the
  // summary, slot 0 is not printed.
  std::array<std::int64_t, 4> counts{};
  for (std::size_t n = 0; n < index.pictures.size(); ++n) {
    const PictureEntry& picture = index.pictures[n];
    ++counts[static_cast<std::size_t>(picture.Type())];
    const bool cut_short = index.cut_short_picture == n;
    std::printf("%zu %c %s %lld %lld%s\n", n, PictureTypeLetter(picture.Type()),
                TimeOf(index, static_cast<std::int64_t>(n)).c_str(), static_cast<long long>(picture.CutStart()),
                static_cast<long long>(picture.PictureOffset()),
                cut_short ? " (cut short by the end of the file)" : "");
  }
  // A non-empty note marks the counts as partial, yet the exit status is still kExitDone.
  std::printf("Pictures: %zu (I %lld, P %lld, B %lld), GOPs: %zu, sequence headers: %zu%s%s\n", index.pictures.size(),
              static_cast<long long>(counts[1]), static_cast<long long>(counts[2]), static_cast<long long>(counts[3]),
              index.gops.size(), index.sequence_headers.size(),
              index.note.empty() ? "" : "; partial: ", index.note.c_str());
  return kExitDone;
}

int RunVerify(const SourceChoice& choice) {
  auto opened = OpenAndAnalyse(choice);
  if (const int* status = std::get_if<int>(&opened)) return *status;
  const IndexedSource& analysed = std::get<IndexedSource>(opened);
  QuietHost host;
  const ClockReport report = VerifyStream(*analysed.files.source, GeometryOf(analysed.facts), host);
  for (const std::string& line : FindingLines(report)) std::printf("%s\n", line.c_str());
  std::printf("%s\n", SummaryLine(report).c_str());
  // Findings are not a failure to run: they are printed in full and then told apart by an exit
  // status of their own.
  return report.Conformant() ? kExitDone : kExitNotConformant;
}

int RunPreview(const SourceChoice& choice, const std::string& frame_text, const std::string& png_path) {
  auto opened = OpenAndIndex(choice);
  if (const int* status = std::get_if<int>(&opened)) return *status;
  const IndexedSource& indexed = std::get<IndexedSource>(opened);
  // Stays empty when the cut start found below matches no intra-coded picture in the index, which
  // is refused separately from a PlatformError.
  std::optional<std::uint32_t> number;
  try {
    // The frame is read and placed as a cut from it would be.
    QuietHost host;
    const std::int32_t start = FindCutStart(*indexed.files.source, indexed.facts, IntegerFromText(frame_text), host);
    number = IntraPictureAtCutStart(indexed.index, start);
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
  if (!number) {
    std::fprintf(stderr, "[ERROR] No intra-coded picture where a cut from frame %s begins\n", frame_text.c_str());
    return kExitFailed;
  }
  std::string failure;
  const WritePreviewFunction write_preview = LoadPreviewWriter(failure);
  // The order matters: when the loader returns null, `failure` already says why and the call is
  // skipped, so one message covers both a module that did not load and a picture that was not
  // written.
  if (write_preview == nullptr || !write_preview(*indexed.files.source, GeometryOf(indexed.facts), indexed.index,
                                                 *number, png_path.c_str(), failure)) {
    std::fprintf(stderr, "[ERROR] Preview: %s\n", failure.c_str());
    return kExitFailed;
  }
  std::printf("[INFO] Preview: picture %u (%c, %s)\n", *number,
              PictureTypeLetter(indexed.index.pictures[*number].Type()), TimeOf(indexed.index, *number).c_str());
  return kExitDone;
}

}  // namespace splicery
