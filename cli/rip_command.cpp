/*
 * Runs a rip of several images: the name template is checked first, then each image against the
 * files its rip would write, then the folder is made, and only then are the images ripped in the
 * order given. A refusal for the last image therefore still comes before the first one is ripped.
 * One console object serves the log and progress callbacks of each request, while Ctrl-C reaches a
 * rip through a shared flag. The outcomes of the images are gathered into a single exit status.
 */
#include "rip_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "console_host.h"
#include "disc/disc_image.h"
#include "exit_status.h"
#include "join_commands.h"
#include "rip/disc_rip.h"
#include "rip/output_name.h"

namespace splicery {

namespace {

// Set by the signal handler and handed by address to each request. Nothing here clears it, so one
// Ctrl-C holds for the whole run.
std::atomic<bool> stop_asked{false};

void AskStop(int) { stop_asked.store(true); }

// Log lines on standard output; on a terminal's standard error, a line with
// the track's progress and the image's.
class RipConsole {
 public:
  RipConsole() : shows_progress_(::isatty(STDERR_FILENO) == 1) {}
  ~RipConsole() { ClearProgress(); }
  RipConsole(const RipConsole&) = delete;
  RipConsole& operator=(const RipConsole&) = delete;

  void Log(const std::string& line) {
    // The text would otherwise land on the unfinished progress line. Clearing also makes the next
    // Progress call draw again, even at unchanged percentages.
    ClearProgress();
    PrintLogLine(line);
  }

  void Progress(int track_index, int track_count, std::int64_t done, std::int64_t total) {
    if (!shows_progress_ || total <= 0 || track_count <= 0) return;
    const int track_percent = static_cast<int>(done * 100 / total);
    // Each track weighs the same whatever its length: halfway through the second of four, (1 * 100
    // + 50) / 4 gives 37.
    const int disc_percent = static_cast<int>((track_index * 100 + track_percent) / track_count);
    if (track_percent == shown_track_ && disc_percent == shown_disc_) return;
    shown_track_ = track_percent;
    shown_disc_ = disc_percent;
    std::fprintf(stderr, "\rtrack %d of %d: %3d%%  image: %3d%%", track_index + 1, track_count, track_percent,
                 disc_percent);
    std::fflush(stderr);
  }

 private:
  void ClearProgress() {
    if (shown_track_ < 0) return;
    // The line takes 31 characters with one-digit track numbers, so 40 blanks cover it with some
    // room for longer ones.
    std::fprintf(stderr, "\r%40s\r", "");
    std::fflush(stderr);
    shown_track_ = -1;
  }

  bool shows_progress_;
  int shown_track_ = -1;
  int shown_disc_ = -1;
};

// Makes the folder when nothing is there; why it cannot, or none. A folder
// made meanwhile by another rip into it is taken as it is.
std::optional<std::string> MakeMissingFolder(const std::string& folder) {
  struct stat status {};
  // lstat does not follow links, so even a dangling one counts as present; a plain file of that
  // name passes here too.
  if (::lstat(folder.c_str(), &status) == 0 || errno != ENOENT) return std::nullopt;
  if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return std::nullopt;
  // Kept at once, since the path and string work below may change errno.
  const int error = errno;
  std::filesystem::path named = std::filesystem::path(folder).lexically_normal();
  if (!named.has_filename()) named = named.parent_path();  // "ripped/" names "ripped"
  const std::string parent = named.parent_path().string();
  if (error == ENOENT) {
    return "Can't make the folder " + folder + ": there is no folder " + (parent.empty() ? "." : parent) +
           " to make it in";
  }
  return "Can't make the folder " + folder + ": " + std::strerror(error);
}

// Refuses, before anything is written, a rip whose output, chapter list or
// report would be a file it reads: the image or the image's data file.
// Returns the exit status then.
std::optional<int> RefuseOutputThatIsRead(const std::string& image, const std::string& folder,
                                          const std::string& name_template) {
  if (IsDiscDevice(image)) return std::nullopt;
  const DiscImageOpening opened = DiscImage::Open(image);
  if (!opened.image) return std::nullopt;  // the rip says why
  std::vector<SourceChoice> tracks;
  for (const DiscTrack& track : opened.image->Tracks()) tracks.push_back({image, track.number});
  const EditList read = WholeSources(tracks);
  const std::string image_name = std::filesystem::path(image).stem().string();
  // One report for the image, then an output and its chapter list for each track: two tracks give
  // five names to check.
  std::vector<std::string> names = {RipReportName(image_name)};
  for (const SourceChoice& track : tracks) {
    names.push_back(RipOutputName(name_template, image_name, opened.image->Label(), *track.track));
    names.push_back(ChaptersNameOf(names.back()));
  }
  for (const std::string& name : names) {
    const std::optional<int> refused =
        RefuseTargetThatIsRead(read, (std::filesystem::path(folder) / name).string(), std::nullopt);
    if (refused) return refused;
  }
  return std::nullopt;
}

}  // namespace

int RunRip(const RipArguments& args) {
  const std::string name_template = args.name_template.value_or(kDefaultRipNameTemplate);
  if (const auto fault = RipNameTemplateFault(name_template)) {
    std::fprintf(stderr, "[ERROR] --name %s: %s\n", name_template.empty() ? "\"\"" : name_template.c_str(),
                 fault->c_str());
    return kExitUsage;
  }
  for (const std::string& image : args.images) {
    if (const std::optional<int> refused = RefuseOutputThatIsRead(image, args.folder, name_template)) return *refused;
  }
  RipConsole console;
  if (const std::optional<std::string> fault = MakeMissingFolder(args.folder)) {
    console.Log("[ERROR] " + *fault);
    return kExitFailed;
  }
  // From here on Ctrl-C only sets the flag, and the loop must see a Cancelled outcome to stop.
  std::signal(SIGINT, AskStop);
  bool failed = false;
  bool damaged = false;
  for (const std::string& image : args.images) {
    DiscRipRequest request{image,
                           args.folder,
                           name_template,
                           args.resume,
                           args.retries,
                           &stop_asked,
                           [&](const std::string& line) { console.Log(line); },
                           [&](int index, int count, std::int64_t done, std::int64_t total) {
                             console.Progress(index, count, done, total);
                           }};
    const DiscRipResult result = RipDisc(request);
    // A break ends the whole run, images not yet begun included, and outranks any failure or
    // damage already noted.
    if (result.outcome == DiscRipOutcome::Cancelled) {
      console.Log("[WARN] User break: " + image + " is not finished");
      return kExitUserBreak;
    }
    failed = failed || result.outcome == DiscRipOutcome::Failed;
    damaged = damaged || result.outcome == DiscRipOutcome::WrittenDamaged;
  }
  // A failed image does not stop the ones after it, but failure outranks damage: one damaged and
  // one failed image give kExitFailed.
  if (failed) return kExitFailed;
  return damaged ? kExitDamaged : kExitDone;
}

}  // namespace splicery
