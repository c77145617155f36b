// splicery-cli: the wizard's road without a window, and the disc commands.
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console_host.h"
#include "disc/disc_image.h"
#include "disc_commands.h"
#include "exact/exact_cut.h"
#include "exit_status.h"
#include "index_commands.h"
#include "splicery_version.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

constexpr const char* kUsage =
    "Usage:\n"
    "  splicery-cli info SOURCE [--track N]\n"
    "  splicery-cli convert SOURCE TARGET [--track N]\n"
    "  splicery-cli cut SOURCE TARGET [--start N] [--end M] [--exact] [--track N]\n"
    "  splicery-cli frames SOURCE [--track N]\n"
    "  splicery-cli preview SOURCE FRAME OUT.png [--track N]\n"
    "  splicery-cli tracks IMAGE\n"
    "  splicery-cli check SOURCE [--track N]\n"
    "  splicery-cli --help | --version\n"
    "\n"
    "info     analyses SOURCE (a Video CD DAT file or an MPEG-1 file) and prints what it found.\n"
    "convert  writes the whole of SOURCE to TARGET as a plain MPEG file.\n"
    "cut      writes frames N (default 0) to M (default the last) of SOURCE to TARGET,\n"
    "         starting at a pack that begins an intra-coded picture. With --exact, N and M\n"
    "         are picture numbers as frames lists them: the cut runs from the I picture at\n"
    "         or before N to M, with no damaged picture or audio frame at either end.\n"
    "frames   lists every picture of SOURCE in display order: number, type, time, cut start\n"
    "         offset and picture offset, then a summary line.\n"
    "preview  writes the picture at which a cut from FRAME begins to OUT.png.\n"
    "tracks   lists the MPEG tracks of a Video CD image (a CUE sheet or a TOC file).\n"
    "check    lists the damaged sectors of a DAT file, or of a disc image's track.\n"
    "\n"
    "SOURCE may be a Video CD image (a CUE sheet or a TOC file) with --track N, the\n"
    "track's number as on the disc (the first MPEG track is 2).\n";

struct Arguments {
  std::string command;
  std::vector<std::string> files;
  std::optional<int> track;
  CutRequest cut;
};

std::optional<int> TrackNumberOf(const std::string& text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The number of files each command takes.
std::optional<std::size_t> FilesOf(const std::string& command) {
  if (command == "info" || command == "frames" || command == "tracks" || command == "check") return 1;
  if (command == "convert" || command == "cut") return 2;
  if (command == "preview") return 3;
  return std::nullopt;
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  Arguments parsed{args[0], {}, {}, {}};
  const std::optional<std::size_t> wanted = FilesOf(parsed.command);
  if (!wanted) return std::nullopt;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (parsed.command == "cut" && args[i] == "--start" && has_value) {
      parsed.cut.start_frame_text = args[++i];
    } else if (parsed.command == "cut" && args[i] == "--end" && has_value) {
      parsed.cut.end_frame_text = args[++i];
    } else if (parsed.command == "cut" && args[i] == "--exact") {
      parsed.cut.exact = true;
    } else if (parsed.command != "tracks" && args[i] == "--track" && has_value) {
      parsed.track = TrackNumberOf(args[++i]);
      if (!parsed.track) return std::nullopt;
    } else {
      parsed.files.push_back(args[i]);
    }
  }
  if (parsed.files.size() != *wanted) return std::nullopt;
  if (parsed.command == "convert" || parsed.command == "cut") parsed.cut.target_name = parsed.files[1];
  return parsed;
}

// An image needs a track; the refusal lists them.
std::optional<int> RefuseImageWithoutTrack(const Arguments& args) {
  const std::string& source = args.files[0];
  if (args.track || !LooksLikeDiscImage(source)) return std::nullopt;
  const DiscImageOpening opened = DiscImage::Open(source);
  std::fprintf(stderr, "[ERROR] %s\n",
               opened.image ? TrackNeededMessage(source, *opened.image).c_str() : opened.message.c_str());
  return opened.image ? kExitUsage : kExitFailed;
}

// Opens, analyses and, unless only the analysis is asked for, writes.
int RunStreamCommand(const Arguments& args) {
  ConsoleHost host;
  const std::optional<std::string> target = args.command == "info" ? std::nullopt : std::optional(args.files[1]);
  std::optional<OpenFiles> files = OpenSourceAndTarget({args.files[0], args.track}, target, host);
  if (!files) return kExitFailed;

  try {
    SourceFacts facts;
    const EngineStatus analysed = AnalyzeSource(files->source, facts, host);
    if (analysed != EngineStatus::Completed || args.command == "info") return ExitStatusOf(analysed);
    if (args.cut.exact) return ExitStatusOf(WriteExactCut(files->source, files->target, facts, args.cut, host));
    return ExitStatusOf(WriteCut(files->source, files->target, facts, args.cut, host));
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
}

int Run(const Arguments& args) {
  if (args.command == "tracks") return RunTracks(args.files[0]);
  if (args.command == "check") return RunCheck(args.files[0], args.track);
  if (const std::optional<int> refused = RefuseImageWithoutTrack(args)) return *refused;
  const SourceChoice source{args.files[0], args.track};
  if (args.command == "frames") return RunFrames(source);
  if (args.command == "preview") return RunPreview(source, args.files[1], args.files[2]);
  return RunStreamCommand(args);
}

}  // namespace

int main(int argc, char** argv) {
  // Real numbers in the log use the user's decimal separator, as in the window;
  // the other categories are not needed, and loading them all slows every start.
  std::setlocale(LC_NUMERIC, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("splicery-cli %s\n", SPLICERY_VERSION);
    return kExitDone;
  }
  const std::optional<Arguments> parsed = ParseArguments(args);
  if (!parsed) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // A file-size limit makes a write fail instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return Run(*parsed);
}
