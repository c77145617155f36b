/*
 * Turns whole sources or a cut list file into an edit list, guards the files being read from being
 * chosen as the target, and hands the list to the engine's join. The target check belongs between
 * building the list and RunJoin, because it needs the list's segments and must come before
 * anything is written. Functions that can refuse print the reason themselves and return an exit
 * status, so callers only pass it on.
 */
#include "join_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "bytes/engine_errors.h"
#include "console_host.h"
#include "disc/disc_image.h"
#include "exit_status.h"
#include "join/cut_list.h"
#include "join_files.h"
#include "picture_module_loader.h"

namespace splicery {

namespace {

// A cut list is typed or written by a program: far more than anyone edits,
// and little enough to hold in memory whole.
constexpr std::uintmax_t kLargestCutList = std::uintmax_t{16} << 20;

int RefuseCutList(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "[ERROR] Can't read the cut list %s: %s\n", path.c_str(), why.c_str());
  return kExitFailed;
}

}  // namespace

EditList WholeSources(const std::vector<SourceChoice>& sources) {
  EditList list;
  // An empty first mark and no last mark stand for the whole source.
  for (const SourceChoice& source : sources) list.segments.push_back({source, {}, std::nullopt});
  return list;
}

std::variant<EditList, int> ReadCutListFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return RefuseCutList(path, std::strerror(errno));
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return RefuseCutList(path, error.message());
  // The size is checked before the buffer is allocated, so a huge file named by mistake costs no
  // memory.
  if (size > kLargestCutList) return RefuseCutList(path, "larger than 16 MiB");
  std::string text(static_cast<std::size_t>(size), '\0');
  // Reading fewer bytes than the size measured above, as when the file shrinks in between, also
  // counts as a failure.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return RefuseCutList(path, "a read failed");

  // Made absolute first, because the parent of a bare "a.txt" is empty; run in /home/u,
  // "cuts/a.txt" gives the folder /home/u/cuts.
  const auto parsed = ParseCutList(text, std::filesystem::absolute(path, error).parent_path());
  if (const auto* fault = std::get_if<CutListFault>(&parsed)) {
    std::fprintf(stderr, "[ERROR] %s\n", fault->message.c_str());
    return kExitFailed;
  }
  return std::get<EditList>(parsed);
}

std::optional<int> RefuseTargetThatIsRead(const EditList& list, const std::string& target,
                                          const std::optional<std::string>& cut_list) {
  // Compares the files and not the spelling of their paths, so a link to a source is caught too.
  // When the target does not exist yet, the comparison fails with an error and counts as no match.
  const auto is_target = [&target](const std::string& read) {
    std::error_code ignored;
    return !read.empty() && std::filesystem::equivalent(read, target, ignored);
  };
  std::optional<std::string> what;
  if (cut_list && is_target(*cut_list)) what = "the cut list";
  // A set, so an image that many segments name is opened only once.
  std::set<std::string> images;
  for (const Segment& segment : list.segments) {
    if (!what && is_target(segment.source.path)) what = "a source";
    // A drive's device has no data file beside it to compare, so it is not opened here.
    if (LooksLikeDiscImage(segment.source.path) && !IsDiscDevice(segment.source.path)) {
      images.insert(segment.source.path);
    }
  }
  // An image is read from its data file (a CUE sheet's BIN file).
  for (const std::string& image : images) {
    if (what) break;
    const DiscImageOpening opened = DiscImage::Open(image);
    if (opened.image && is_target(opened.image->DataFile())) what = "the disc image data";
  }
  if (!what) return std::nullopt;
  std::fprintf(stderr, "[ERROR] The target %s is %s this command reads: choose another target\n", target.c_str(),
               what->c_str());
  return kExitFailed;
}

int RunJoin(const EditList& list, const std::string& target, JoinChoices choices) {
  JoinOptions options{choices.trim_overlap, nullptr, nullptr};
  // Started before the overlap finder is loaded and the sources are read, so that the re-encoder's
  // load runs alongside that work.
  if (choices.frame_exact) options.reencode = ReencoderLoadedAlongside();
  if (choices.trim_overlap) {
    std::string failure;
    options.find_overlap = LoadOverlapFinder(failure);
    if (options.find_overlap == nullptr) {
      std::fprintf(stderr, "[ERROR] --trim-overlap: %s\n", failure.c_str());
      return kExitFailed;
    }
  }
  ConsoleHost host;
  try {
    return ExitStatusOf(WriteJoin(list, target, options, host));
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kExitFailed;
  }
}

}  // namespace splicery
