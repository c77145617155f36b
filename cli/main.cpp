// splicery-cli: the wizard's road without a window, and the disc commands.
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bytes/new_target.h"
#include "console_host.h"
#include "disc/disc_image.h"
#include "disc_commands.h"
#include "exact/exact_cut.h"
#include "exit_status.h"
#include "index_commands.h"
#include "join/picture_mark_text.h"
#include "join/picture_ranges.h"
#include "join/source_text.h"
#include "join_commands.h"
#include "picture_module_loader.h"
#include "rip_command.h"
#include "splicery_version.h"
#include "stream_engine.h"

namespace {

using namespace splicery;

// Printed to standard output for --help and to standard error after a refusal. The options named
// here have to be kept in step with TakeOption and TakeRipOption, which hold the actual rules.
constexpr const char* kUsage =
    "Usage:\n"
    "  splicery-cli info SOURCE [--track N]\n"
    "  splicery-cli convert SOURCE TARGET [--track N]\n"
    "  splicery-cli cut SOURCE TARGET [--start N] [--end M] [--exact | --frame-exact] [--track N]\n"
    "  splicery-cli cut SOURCE TARGET --keep N-M [--keep N-M ...] [--frame-exact] [--track N]\n"
    "  splicery-cli cut SOURCE TARGET --remove N-M [--remove N-M ...] [--frame-exact] [--track N]\n"
    "  splicery-cli join TARGET SOURCE... [--trim-overlap] [--frame-exact]\n"
    "  splicery-cli join TARGET --list CUTLIST [--trim-overlap] [--frame-exact]\n"
    "  splicery-cli frames SOURCE [--track N]\n"
    "  splicery-cli preview SOURCE FRAME OUT.png [--track N]\n"
    "  splicery-cli tracks IMAGE\n"
    "  splicery-cli check SOURCE [--track N]\n"
    "  splicery-cli verify SOURCE [--track N]\n"
    "  splicery-cli rip IMAGE... --to DIR [--name TEMPLATE] [--resume] [--retries N]\n"
    "  splicery-cli --help | --version\n"
    "\n"
    "info     analyses SOURCE (a Video CD DAT file or an MPEG-1 file) and prints what it found.\n"
    "convert  writes the whole of SOURCE to TARGET as a plain MPEG file.\n"
    "cut      writes frames N (default 0) to M (default the last) of SOURCE to TARGET,\n"
    "         starting at a pack that begins an intra-coded picture. With --exact, N and M\n"
    "         are picture numbers as frames lists them: the cut runs from the I picture at\n"
    "         or before N to M, with no damaged picture or audio frame at either end.\n"
    "         With --frame-exact the cut shows pictures N to M, no more: the pictures\n"
    "         between each mark and the nearest I picture are encoded again, the rest copied;\n"
    "         with --keep, --remove and join, each segment is cut so.\n"
    "         --keep writes pictures N to M of each range, in the order given; --remove\n"
    "         writes everything but the ranges. Picture numbers are as frames lists them.\n"
    "join     writes segments of one or more sources to TARGET as one stream: each\n"
    "         SOURCE whole, or the lines of CUTLIST (SOURCE<TAB>FIRST<TAB>LAST, picture\n"
    "         numbers or times h:mm:ss.mmm). --trim-overlap starts a source after the\n"
    "         pictures that repeat the end of the one before it.\n"
    "frames   lists every picture of SOURCE in display order: number, type, time, cut start\n"
    "         offset and picture offset, then a summary line.\n"
    "preview  writes the picture at which a cut from FRAME begins to OUT.png.\n"
    "tracks   lists the MPEG tracks of a Video CD image (a CUE sheet or a TOC file).\n"
    "check    lists the damaged sectors of a DAT file, or of a disc image's track.\n"
    "verify   runs SOURCE through a model of the decoder its clock describes: each\n"
    "         picture or audio frame arriving late, each buffer over its size, each\n"
    "         clock or time stamp out of order, then a summary line; exit status 5 when\n"
    "         it found any.\n"
    "rip      writes every MPEG track of each IMAGE into DIR as a plain MPEG file named\n"
    "         by TEMPLATE (default {image}-track{NN}.mpg; {label} is the disc's label),\n"
    "         its entry points as a chapter list beside it, and DIR/{image}.report.json\n"
    "         with sizes, SHA-256 digests and the damaged sectors. --resume skips tracks\n"
    "         the report lists as written; --retries reads a damaged sector again.\n"
    "\n"
    "SOURCE may be a Video CD image (a CUE sheet or a TOC file) with --track N, the\n"
    "track's number as on the disc (the first MPEG track is 2); join and cut lists\n"
    "name the track as IMAGE#N.\n"
    "An IMAGE may also be a drive's device (/dev/sr0). With check and rip, --retries N\n"
    "reads a sector that fails its check up to N more times, keeping a read whose\n"
    "check holds.\n";

struct Arguments {
  std::string command;
  // What is left once the options are taken, in the order given. The meaning depends on the
  // command: cut and convert have the source first and the target second, join has the target
  // first and its sources after it.
  std::vector<std::string> files;
  std::optional<int> track;
  CutRequest cut;
  // --start, --end or --exact given.
  bool picture_cut = false;
  // Filled by --keep, in the order in which the ranges are to be written. After ParseArguments at
  // most one of this and `removed` is non-empty.
  std::vector<PictureRange> kept;
  std::vector<PictureRange> removed;
  std::optional<std::string> cut_list;
  bool trim_overlap = false;
  // Its retry count also serves the check command, which has no arguments structure of its own.
  RipArguments rip;
};

// Why the arguments are refused; empty when the usage alone says it.
struct Refusal {
  std::string message;
};

// Accepts a decimal integer only if it fills the whole text: "12" gives 12, while "12a", "+3", an
// empty text and a number too large for int give nothing. A minus sign is accepted, so callers
// that need 0 or more test for it themselves. Also used for retry counts.
std::optional<int> TrackNumberOf(const std::string& text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A command added here also needs a rule in FileCountFits and a branch in Run, since both end in a
// default: three files for the one, a stream command for the other.
bool IsCommand(const std::string& command) {
  for (const char* known :
       {"info", "convert", "cut", "frames", "preview", "tracks", "check", "join", "rip", "verify"}) {
    if (command == known) return true;
  }
  return false;
}

// Whether the command has as many files as it takes.
bool FileCountFits(const Arguments& args) {
  const std::size_t count = args.files.size();
  const std::string& command = args.command;
  // The target counts as a file: with a cut list it must stand alone, without one at least one
  // source has to follow it.
  if (command == "join") return args.cut_list ? count == 1 : count >= 2;
  // --to is required, and this is where its absence is noticed; the refusal is then the usage
  // alone.
  if (command == "rip") return count >= 1 && !args.rip.folder.empty();
  if (command == "info" || command == "frames" || command == "tracks" || command == "check" || command == "verify") {
    return count == 1;
  }
  if (command == "convert" || command == "cut") return count == 2;
  // Only preview is left: the source, the frame and the PNG path.
  return count == 3;
}

// rip's options; a refusal for an option it lacks, as its images could be taken for one.
std::variant<bool, Refusal> TakeRipOption(const std::vector<std::string>& args, std::size_t& i, RipArguments& rip) {
  const std::string& option = args[i];
  // An option that lacks its value matches none of the branches that need one and falls through to
  // the refusal for unknown options.
  const bool has_value = i + 1 < args.size();
  // The folder is taken once: a second --to finds it filled and is refused below.
  if (option == "--to" && has_value && rip.folder.empty()) {
    // Leaves i on the value, and the loop in ParseArguments then steps past it: for "rip --to out
    // a.cue", i goes from 1 to 2 here and the loop continues at 3. `option` refers to the element
    // and not to i, so it still reads "--to" afterwards.
    rip.folder = args[++i];
  } else if (option == "--name" && has_value && !rip.name_template) {
    rip.name_template = args[++i];
  } else if (option == "--resume") {
    rip.resume = true;
  } else if (option == "--retries" && has_value) {
    const std::optional<int> retries = TrackNumberOf(args[++i]);
    if (!retries || *retries < 0) return Refusal{"--retries " + args[i] + ": a count of reads, 0 or more"};
    rip.retries = *retries;
  } else if (option.starts_with("--")) {
    return Refusal{option + ": not an option of rip, or its value is missing"};
  } else {
    return false;
  }
  return true;
}

// Takes the option at args[i], and its value, when the command has it; a
// refusal for a value it cannot use; false for a file.
std::variant<bool, Refusal> TakeOption(const std::vector<std::string>& args, std::size_t& i, Arguments& parsed) {
  // The branches below are tried in order, and several rely on an earlier one not having matched,
  // so take care when moving them.
  const std::string& option = args[i];
  const std::string& command = parsed.command;
  const bool has_value = i + 1 < args.size();
  if (command == "cut" && (option == "--keep" || option == "--remove") && has_value) {
    // Keeps the value at hand for the message, as i has already moved on from the option.
    const std::string& text = args[++i];
    const std::optional<PictureRange> range = ParsePictureRange(text);
    if (!range) return Refusal{option + " " + text + ": a range is N-M, picture numbers with N not after M"};
    (option == "--keep" ? parsed.kept : parsed.removed).push_back(*range);
  } else if (command == "cut" && option == "--start" && has_value) {
    parsed.cut.start_frame_text = args[++i];
    // Records that a mark was given, so that ConflictOf can refuse it together with --keep or
    // --remove. --frame-exact does not set it, because it combines with ranges.
    parsed.picture_cut = true;
  } else if (command == "cut" && option == "--end" && has_value) {
    parsed.cut.end_frame_text = args[++i];
    parsed.picture_cut = true;
  } else if (command == "cut" && option == "--exact") {
    parsed.cut.exact = true;
    parsed.picture_cut = true;
  } else if ((command == "cut" || command == "join") && option == "--frame-exact") {
    parsed.cut.frame_exact = true;
  } else if (command == "join" && option == "--list" && has_value && !parsed.cut_list) {
    // Only the first --list gets here; a second one is refused by the last join branch.
    parsed.cut_list = args[++i];
  } else if (command == "join" && option == "--trim-overlap") {
    parsed.trim_overlap = true;
  } else if (command == "rip") {
    // Takes over every argument of rip, so the --track branch further down is never reached for it
    // and --track is refused there as unknown.
    return TakeRipOption(args, i, parsed.rip);
  } else if (command == "check" && option == "--retries" && has_value) {
    const std::optional<int> retries = TrackNumberOf(args[++i]);
    if (!retries || *retries < 0) return Refusal{"--retries " + args[i] + ": a count of reads, 0 or more"};
    // Stored with rip's arguments, from where Run passes it to RunCheck.
    parsed.rip.retries = *retries;
  } else if (command != "tracks" && command != "join" && option == "--track" && has_value) {
    parsed.track = TrackNumberOf(args[++i]);
    // An empty refusal: the usage is printed without a message of its own.
    if (!parsed.track) return Refusal{};
  } else if (command == "join" && option.starts_with("--")) {
    // join takes any number of sources: an option it lacks would be taken for one.
    return Refusal{option + ": not an option of join, or its value is missing"};
  } else {
    // An option that the other commands don't know ends up here as well and is counted as a file:
    // "info a.dat --x" has two files where info takes one, so FileCountFits refuses it.
    return false;
  }
  return true;
}

// Options that exclude each other, and join's sources that name nothing.
std::optional<Refusal> ConflictOf(const Arguments& parsed) {
  // Several ranges of the same kind are fine; only the mixture is refused, as one list says what
  // to write and the other what to leave out.
  if (!parsed.kept.empty() && !parsed.removed.empty()) return Refusal{"--keep and --remove can't be mixed"};
  if ((!parsed.kept.empty() || !parsed.removed.empty()) && parsed.picture_cut) {
    return Refusal{"--keep and --remove can't be mixed with --start, --end or --exact"};
  }
  // Relied on by OpenAnalyseAndWrite, which tests `exact` first and would otherwise silently drop
  // the other.
  if (parsed.cut.exact && parsed.cut.frame_exact) return Refusal{"--exact and --frame-exact can't be mixed"};
  // With a cut list the sources stand in the file, which is read later, so there is nothing to
  // test on the command line.
  if (parsed.command != "join" || parsed.cut_list) return std::nullopt;
  // Starts at 1 because the first file of join is the target.
  for (std::size_t i = 1; i < parsed.files.size(); ++i) {
    if (const std::optional<std::string> fault = SourceFault(SourceOfText(parsed.files[i]))) {
      return Refusal{"\"" + parsed.files[i] + "\" " + *fault};
    }
  }
  return std::nullopt;
}

// Checks in a fixed order: a known command, then each option, the number of files, and the options
// that exclude each other. Everything after this may index `files` by position without testing its
// size, because the count has been checked for the command.
std::variant<Arguments, Refusal> ParseArguments(const std::vector<std::string>& args) {
  if (args.empty() || !IsCommand(args[0])) return Refusal{};
  Arguments parsed;
  parsed.command = args[0];
  // TakeOption moves i past a value it consumes, so one turn of the loop can use up two arguments.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::variant<bool, Refusal> taken = TakeOption(args, i, parsed);
    if (const Refusal* refusal = std::get_if<Refusal>(&taken)) return *refusal;
    if (!std::get<bool>(taken)) parsed.files.push_back(args[i]);
  }
  if (!FileCountFits(parsed)) return Refusal{};
  if (std::optional<Refusal> conflict = ConflictOf(parsed)) return *conflict;
  // files[1] exists here because FileCountFits demands exactly two files for these commands.
  if (parsed.command == "convert" || parsed.command == "cut") parsed.cut.target_name = parsed.files[1];
  return parsed;
}

// An image needs a track; the refusal lists them.
std::optional<int> RefuseImageWithoutTrack(const Arguments& args) {
  const std::string& source = args.files[0];
  // A track number settles it without opening the image.
  if (args.track || !LooksLikeDiscImage(source)) return std::nullopt;
  const DiscImageOpening opened = DiscImage::Open(source);
  std::fprintf(stderr, "[ERROR] %s\n",
               opened.image ? TrackNeededMessage(source, *opened.image).c_str() : opened.message.c_str());
  // An image that opens but has no track chosen is a usage error, and the message is built from
  // the image; one that does not open is a failure with its own reason.
  return opened.image ? kExitUsage : kExitFailed;
}

// A mark given as a time, h:mm:ss.mmm, names the frame shown then; any
// other text goes to the cut as it was given.
CutRequest WithTimesAsFrames(CutRequest cut, const SourceFacts& facts) {
  const std::optional<PictureRate> rate = PictureRateOfCode(facts.FrameRateCode);
  // Without a known rate a time can't be turned into a picture number, so the marks stay as typed.
  if (!rate) return cut;
  const auto take = [&](std::string& text) {
    // Text that is not a time gives nothing here and is left alone, so plain frame numbers pass
    // through.
    if (const std::optional<std::int64_t> picture = PictureAtTimeText(text, *rate)) text = std::to_string(*picture);
  };
  take(cut.start_frame_text);
  if (cut.end_frame_text) take(*cut.end_frame_text);
  return cut;
}

// Opens, analyses and, unless only the analysis is asked for, writes to
// `target`; both files are closed when it returns.
int OpenAnalyseAndWrite(const Arguments& args, const std::optional<std::string>& target, EngineHost& host) {
  // Begun before the source is opened, so that the module loads while the source is analysed. The
  // pointer is null unless --frame-exact was given, and only the branch for that option uses it.
  const ReencodeFunction reencode = args.cut.frame_exact ? ReencoderLoadedAlongside() : nullptr;
  // A file already at `target` keeps its bytes until the write begins: a
  // refused frame text or a source that cannot be cut leaves it as it was.
  std::optional<OpenFiles> files =
      OpenSourceAndTarget({args.files[0], args.track}, target, host, ExistingTarget::KeptUntilWritten);
  if (!files) return kExitFailed;

  try {
    SourceFacts facts;
    const EngineStatus analysed = AnalyzeSource(files->source, facts, host);
    // info ends here even on success, and for the writing commands an analysis that did not
    // complete stops before any cut is attempted.
    if (analysed != EngineStatus::Completed || args.command == "info") return ExitStatusOf(analysed);
    // Must follow the analysis, which supplies the frame rate that times are converted with.
    const CutRequest cut = WithTimesAsFrames(args.cut, facts);
    if (cut.exact) return ExitStatusOf(WriteExactCut(files->source, files->target, facts, cut, host));
    if (cut.frame_exact) {
      return ExitStatusOf(WriteFrameExactCut(files->source, files->target, facts, cut, nullptr, reencode, host));
    }
    // Also the way of convert, whose request carries no marks, only the target's name.
    return ExitStatusOf(WriteCut(files->source, files->target, facts, cut, host));
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
}

// A target this command created and wrote nothing to goes again, however the command ends.
int RunStreamCommand(const Arguments& args) {
  ConsoleHost host;
  // info takes a single file, so files[1] must not be touched for it.
  const std::optional<std::string> target = args.command == "info" ? std::nullopt : std::optional(args.files[1]);
  if (target && LooksLikeDiscImage(args.files[0])) {
    const EditList read = WholeSources({{args.files[0], args.track}});
    // Returns before NewTarget hears of the path, so a refused target is left out of the clean-up
    // below.
    if (const std::optional<int> refused = RefuseTargetThatIsRead(read, *target, std::nullopt)) return *refused;
  }
  NewTarget new_target;
  // Told of the path before the files are opened, since the opening may create the target.
  if (target) new_target.Creating(*target);
  const int status = OpenAnalyseAndWrite(args, target, host);
  // Runs after OpenAnalyseAndWrite has returned and closed both files, whatever the status.
  new_target.RemoveIfUnwritten();
  return status;
}

// join, and cut by --keep or --remove: an edit list for the engine's join.
int RunEditList(const Arguments& args) {
  if (args.command == "cut") {
    const SourceChoice source{args.files[0], args.track};
    // Run sends a cut here only when one of the two lists is non-empty, so an empty `kept` means
    // there are ranges to remove.
    const EditList list = args.kept.empty() ? RemoveRanges(source, args.removed) : KeepRanges(source, args.kept);
    if (const std::optional<int> refused = RefuseTargetThatIsRead(list, args.files[1], std::nullopt)) return *refused;
    // The first value is trim_overlap, an option of join alone.
    return RunJoin(list, args.files[1], {false, args.cut.frame_exact});
  }
  if (!args.cut_list) {
    std::vector<SourceChoice> sources;
    for (std::size_t i = 1; i < args.files.size(); ++i) sources.push_back(SourceOfText(args.files[i]));
    const EditList list = WholeSources(sources);
    if (const std::optional<int> refused = RefuseTargetThatIsRead(list, args.files[0], std::nullopt)) return *refused;
    return RunJoin(list, args.files[0], {args.trim_overlap, args.cut.frame_exact});
  }
  std::variant<EditList, int> list = ReadCutListFile(*args.cut_list);
  if (const int* status = std::get_if<int>(&list)) return *status;
  // The list file is passed along with its segments, so a target that would overwrite the list is
  // refused too.
  if (const std::optional<int> refused =
          RefuseTargetThatIsRead(std::get<EditList>(list), args.files[0], args.cut_list)) {
    return *refused;
  }
  return RunJoin(std::get<EditList>(list), args.files[0], {args.trim_overlap, args.cut.frame_exact});
}

// The order of the tests matters. join goes first because its first file is the target, and
// tracks, check and rip come before the test for a missing track, as they deal with images
// themselves. For all that remains, the first file is the source.
int Run(const Arguments& args) {
  if (args.command == "join") return RunEditList(args);
  if (args.command == "tracks") return RunTracks(args.files[0]);
  if (args.command == "check") return RunCheck(args.files[0], args.track, args.rip.retries);
  if (args.command == "rip") {
    // Copied because the arguments are const; the images are the plain files gathered by the
    // parser.
    RipArguments rip = args.rip;
    rip.images = args.files;
    return RunRip(rip);
  }
  if (const std::optional<int> refused = RefuseImageWithoutTrack(args)) return *refused;
  const SourceChoice source{args.files[0], args.track};
  if (args.command == "frames") return RunFrames(source);
  if (args.command == "verify") return RunVerify(source);
  if (args.command == "preview") return RunPreview(source, args.files[1], args.files[2]);
  // A cut with ranges goes to the engine's join, one with marks or none to the stream command.
  if (!args.kept.empty() || !args.removed.empty()) return RunEditList(args);
  return RunStreamCommand(args);
}

}  // namespace

int main(int argc, char** argv) {
  // Real numbers in the log use the user's decimal separator, as in the window;
  // the other categories are not needed, and loading them all slows every start.
  std::setlocale(LC_NUMERIC, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised only as the sole argument: "--help info" goes to the parser, which knows no such
  // command and refuses it with the usage on standard error.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("splicery-cli %s\n", SPLICERY_VERSION);
    return kExitDone;
  }
  const std::variant<Arguments, Refusal> parsed = ParseArguments(args);
  if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) {
    // An empty message means the usage alone explains the refusal.
    if (!refusal->message.empty()) std::fprintf(stderr, "[ERROR] %s\n", refusal->message.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // A file-size limit makes a write fail instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return Run(std::get<Arguments>(parsed));
}
