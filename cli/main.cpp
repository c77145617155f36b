// splicery-cli: the wizard's road without a window.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console_host.h"
#include "index_commands.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 3;
constexpr int kExitUsage = 64;
constexpr int kExitUserBreak = 130;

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

struct Request {
  std::string command;
  std::string source;
  std::string target;
  std::optional<std::string> start_text;
  std::optional<std::string> end_text;
};

std::optional<Request> ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  Request request{args[0], {}, {}, {}, {}};
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (request.command == "cut" && args[i] == "--start" && has_value) {
      request.start_text = args[++i];
    } else if (request.command == "cut" && args[i] == "--end" && has_value) {
      request.end_text = args[++i];
    } else {
      files.push_back(args[i]);
    }
  }
  const std::size_t wanted = request.command == "info" ? 1 : 2;
  const bool known = request.command == "info" || request.command == "convert" || request.command == "cut";
  if (!known || files.size() != wanted) return std::nullopt;
  request.source = files[0];
  if (wanted == 2) request.target = files[1];
  return request;
}

// Opens, analyses and, unless only the analysis is asked for, writes.
int Run(const Request& request) {
  ConsoleHost host(request.target);
  const int source = FileOpen(request.source);
  if (source < 0) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] Error reading source file: " + request.source);
    return kExitFailed;
  }
  int target = kNoHandle;
  if (request.command != "info") {
    target = FileCreate(request.target);
    if (target < 0) {
      host.AppendLogLine(LogKind::Analysis, "[ERROR] Error writting target file: " + request.target);
      FileClose(source);
      return kExitFailed;
    }
  }

  try {
    const EngineStatus analysed = AnalyzeSource(source, host);
    if (analysed != EngineStatus::Completed) {
      FileClose(target);
      return FatalExitStatus(analysed);
    }
    if (request.command == "info") {
      FileClose(source);
      return kExitDone;
    }
    host.SetFrameTexts(request.start_text.value_or("0"), request.end_text.value_or(IntegerText(Facts.TotalFrames)));
    const EngineStatus written = WriteCut(source, target, host);
    switch (written) {
      case EngineStatus::Completed:
        return kExitDone;
      case EngineStatus::UserBreak:
        return kExitUserBreak;
      case EngineStatus::WriteFailed:
        return kExitFailed;
      default:
        return FatalExitStatus(written);
    }
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    FileClose(source);
    FileClose(target);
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
  if (const std::optional<int> status = RunIndexCommand(args)) return *status;
  const std::optional<Request> request = ParseArguments(args);
  if (!request) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // A file-size limit makes a write fail instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return Run(*request);
}
