// splicery-cli: the wizard's road without a window.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console_host.h"
#include "exit_status.h"
#include "splicery_version.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

constexpr const char* kUsage =
    "Usage:\n"
    "  splicery-cli info SOURCE\n"
    "  splicery-cli convert SOURCE TARGET\n"
    "  splicery-cli cut SOURCE TARGET [--start N] [--end M]\n"
    "  splicery-cli --help | --version\n"
    "\n"
    "info     analyses SOURCE (a Video CD DAT file or an MPEG-1 file) and prints what it found.\n"
    "convert  writes the whole of SOURCE to TARGET as a plain MPEG file.\n"
    "cut      writes frames N (default 0) to M (default the last) of SOURCE to TARGET,\n"
    "         starting at a pack that begins an intra-coded picture.\n";

struct Arguments {
  std::string command;
  std::string source;
  std::optional<std::string> target;
  CutRequest cut;
};

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  Arguments parsed{args[0], {}, {}, {}};
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (parsed.command == "cut" && args[i] == "--start" && has_value) {
      parsed.cut.start_frame_text = args[++i];
    } else if (parsed.command == "cut" && args[i] == "--end" && has_value) {
      parsed.cut.end_frame_text = args[++i];
    } else {
      files.push_back(args[i]);
    }
  }
  const std::size_t wanted = parsed.command == "info" ? 1 : 2;
  const bool known = parsed.command == "info" || parsed.command == "convert" || parsed.command == "cut";
  if (!known || files.size() != wanted) return std::nullopt;
  parsed.source = files[0];
  if (wanted == 2) parsed.target = parsed.cut.target_name = files[1];
  return parsed;
}

// Opens, analyses and, unless only the analysis is asked for, writes.
int Run(const Arguments& args) {
  ConsoleHost host;
  std::optional<OpenFiles> files = OpenSourceAndTarget(args.source, args.target, host);
  if (!files) return kExitFailed;

  try {
    SourceFacts facts;
    const EngineStatus analysed = AnalyzeSource(files->source, facts, host);
    if (analysed != EngineStatus::Completed || args.command == "info") return ExitStatusOf(analysed);
    return ExitStatusOf(WriteCut(files->source, files->target, facts, args.cut, host));
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Real numbers in the log use the user's decimal separator, as in the window.
  std::setlocale(LC_ALL, "");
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
