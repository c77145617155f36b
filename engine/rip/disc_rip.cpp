/*
 * Rips the tracks of a disc image one after another into a folder and saves the whole report after
 * each. RipDisc checks the folder, opens the image and owns the report; DiscRipper fills that
 * report as it goes. When resuming, the earlier report has to be read before the first save
 * replaces it. A failed track doesn't stop the ones after it, but a cancel or a report that can't
 * be saved does.
 */
#include "rip/disc_rip.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bytes/file_source.h"
#include "bytes/sha256.h"
#include "disc/disc_image.h"
#include "rip/chapter_list.h"
#include "rip/output_name.h"
#include "rip/rip_report.h"
#include "rip/track_rip.h"

namespace splicery {

namespace {

// Hashing goes in pieces of 1 << 20 = 1,048,576 bytes, so memory use doesn't grow with the output.
constexpr std::size_t kHashChunk = 1 << 20;
// An earlier report larger than this is no report of ours.
constexpr std::streamsize kLargestReport = 16 << 20;

// Writes by way of a ".part" file, renamed only once whole.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  // The part file lies beside its target, so the rename stays within one file system and puts the
  // new text in place in one step.
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    // Brings out write errors such as a full disk before the state is tested; the end of the block
    // then closes the file ahead of the rename.
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  std::error_code failed;
  std::filesystem::rename(part, path, failed);
  return !failed;
}

// An earlier report, or nothing when there is none or it is too large to be one of ours.
std::string ReadEarlierReport(const std::filesystem::path& path) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(path, failed);
  if (failed || size > static_cast<std::uintmax_t>(kLargestReport)) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // Keeps only what was read, should the file have shrunk since its size was taken or not have
  // opened.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Whether the file is there with the size and digest the report gives it.
bool StillMatches(const std::filesystem::path& path, const FinishedOutput& finished) {
  const std::unique_ptr<FileSource> file = FileSource::Open(path.string());
  // Comparing sizes first turns down a cut-off file without reading it.
  if (!file || file->Size() != finished.bytes) return false;
  Sha256 hash;
  std::vector<std::uint8_t> chunk(kHashChunk);
  for (std::int64_t offset = 0; offset < finished.bytes;) {
    const std::size_t got = file->ReadAt(offset, chunk);
    // A read that yields nothing before the expected end counts as a mismatch; without this the
    // loop would never finish.
    if (got == 0) return false;
    hash.Add(std::span(chunk).first(got));
    offset += static_cast<std::int64_t>(got);
  }
  return hash.HexDigest() == finished.sha256;
}

class DiscRipper {
 public:
  DiscRipper(const DiscRipRequest& request, const DiscImage& image, RipReport& report)
      : request_(request), image_(image), report_(report), folder_(request.folder) {
    image_name_ = std::filesystem::path(request.image_path).stem().string();
    report_path_ = folder_ / RipReportName(image_name_);
  }

  const std::filesystem::path& ReportPath() const { return report_path_; }

  DiscRipOutcome RipAll() {
    const std::map<int, FinishedOutput> finished =
        request_.resume ? FinishedOutputs(ReadEarlierReport(report_path_)) : std::map<int, FinishedOutput>{};
    bool failed = false;
    const auto& tracks = image_.Tracks();
    for (std::size_t index = 0; index < tracks.size(); ++index) {
      const auto found = finished.find(tracks[index].number);
      const FinishedOutput* earlier = found == finished.end() ? nullptr : &found->second;
      const DiscRipOutcome outcome = RipOne(static_cast<int>(index), earlier);
      // Returns before the report is saved again, so the file stays as the track before left it;
      // after a cancel in the first track an earlier report is still untouched.
      if (outcome == DiscRipOutcome::Cancelled) return outcome;
      // Remembered rather than returned, so that the remaining tracks get their turn.
      failed = failed || outcome == DiscRipOutcome::Failed;
      if (!WriteWholeFile(report_path_, ReportJson(report_))) {
        Log("[ERROR] Can't write the report " + report_path_.string());
        return DiscRipOutcome::Failed;
      }
    }
    // Settled only when every track has had its turn, hence one more save after the loop, which
    // also gives a disc without tracks its report.
    report_.complete = !failed;
    if (!WriteWholeFile(report_path_, ReportJson(report_))) return DiscRipOutcome::Failed;
    std::size_t damaged = 0;
    for (const TrackEntry& track : report_.tracks) damaged += DamagedSectorCount(track);
    Log("[INFO] Report: " + report_path_.string() + " (" + std::to_string(damaged) + " damaged sectors)");
    // Failure outranks damage. RipOne returns Written for a damaged track as well; the sum over
    // the entries is what tells the two apart.
    if (failed) return DiscRipOutcome::Failed;
    return damaged ? DiscRipOutcome::WrittenDamaged : DiscRipOutcome::Written;
  }

 private:
  void Log(const std::string& line) const {
    if (request_.log) request_.log(line);
  }

  // `index` is the track's place in the list, used for progress and messages, while the files are
  // named by the track's own number. An entry joins the report only after both the output and the
  // chapter list are written, so a failed track leaves none and a later resume rips it again.
  DiscRipOutcome RipOne(int index, const FinishedOutput* earlier) {
    const DiscTrack& track = image_.Tracks()[static_cast<std::size_t>(index)];
    const int count = static_cast<int>(image_.Tracks().size());
    const std::string output = RipOutputName(request_.name_template, image_name_, image_.Label(), track.number);
    const std::string chapters = ChaptersNameOf(output);
    const std::string track_name = "Track " + std::to_string(track.number);
    // The tests run from cheap to dear, since StillMatches may read the whole output. A changed
    // name template already fails the first comparison, and the track is ripped anew. The chapter
    // list need only exist; its content isn't compared.
    if (earlier && earlier->output == output && earlier->chapters == chapters &&
        std::filesystem::exists(folder_ / chapters) && StillMatches(folder_ / output, *earlier)) {
      Log("[INFO] " + track_name + " (" + std::to_string(index + 1) + " of " + std::to_string(count) + "): " + output +
          " is already written, skipped");
      TrackEntry kept;
      kept.track = track.number;
      // The earlier report's line is carried along in place of the single fields, which aren't
      // filled in here.
      kept.kept_line = earlier->line;
      report_.tracks.push_back(std::move(kept));
      return DiscRipOutcome::Written;
    }
    Log("[INFO] " + track_name + " (" + std::to_string(index + 1) + " of " + std::to_string(count) +
        "): " + track.file_name + " to " + (folder_ / output).string());
    // The progress callback captures this call's locals by reference, so it must not be called
    // after RipOne returns. It adds the track's place and the track count to the sector counts.
    TrackRipRequest rip_request{track.number, (folder_ / output).string(), request_.retries, request_.cancel,
                                [&](std::int64_t done, std::int64_t total) {
                                  if (request_.progress) request_.progress(index, count, done, total);
                                }};
    const TrackRip rip = RipTrack(image_, rip_request);
    if (rip.cancelled) return DiscRipOutcome::Cancelled;
    if (!rip.error.empty()) {
      Log("[ERROR] " + track_name + ": " + rip.error);
      return DiscRipOutcome::Failed;
    }
    // Comes after the rip because the entry times are known only from its result.
    if (!WriteWholeFile(folder_ / chapters, ChapterListText(rip.entry_milliseconds))) {
      Log("[ERROR] " + track_name + ": can't write " + (folder_ / chapters).string());
      return DiscRipOutcome::Failed;
    }
    report_.tracks.push_back(Entry(track, output, chapters, rip));
    for (const DamageEntry& damage : report_.tracks.back().damage) {
      Log("[WARN] " + track_name + ", " + DamageText(damage));
    }
    Log("[INFO] " + track_name + ": wrote " + std::to_string(rip.bytes) + " bytes, " +
        std::to_string(rip.damage.size()) + " damaged sectors of " + std::to_string(rip.sectors));
    if (rip.empty_sectors > 0) {
      Log("[INFO] " + track_name + ": " + std::to_string(rip.empty_sectors) +
          " empty sectors after the stream's end, left out");
    }
    return DiscRipOutcome::Written;
  }

  static TrackEntry Entry(const DiscTrack& track, const std::string& output, const std::string& chapters,
                          const TrackRip& rip) {
    // Filled by position, so a change to the order of TrackEntry's fields must be followed here.
    TrackEntry entry{track.number,
                     track.file_name,
                     output,
                     chapters,
                     rip.bytes,
                     rip.sha256,
                     rip.sectors,
                     rip.empty_sectors,
                     static_cast<int>(track.entry_sectors.size()),
                     {},
                     {}};
    for (const RippedDamage& damage : rip.damage) {
      // Both places are kept: sector 12 of a track file that starts at sector 1000 is listed as 12
      // and as 1012.
      entry.damage.push_back({damage.sector.number, track.file_first_sector + damage.sector.number,
                              damage.sector.faults, damage.output_offset, damage.pictures, rip.rate,
                              damage.after_stream_end});
    }
    return entry;
  }

  const DiscRipRequest& request_;
  const DiscImage& image_;
  RipReport& report_;
  std::filesystem::path folder_;
  std::string image_name_;
  std::filesystem::path report_path_;
};

// Why the folder cannot take the rip's files; empty when it can.
std::string FolderFault(const std::string& folder) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) return "No folder at " + folder;
  // Making and renaming files in a folder takes both write and search permission.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "Can't write into the folder " + folder;
  return {};
}

}  // namespace

DiscRipResult RipDisc(const DiscRipRequest& request) {
  const auto log = [&](const std::string& line) {
    if (request.log) request.log(line);
  };
  if (const std::string fault = FolderFault(request.folder); !fault.empty()) {
    log("[ERROR] " + fault);
    // The default result stands for Failed with no report path.
    return {};
  }
  const DiscImageOpening opened = DiscImage::Open(request.image_path);
  if (!opened.image) {
    log("[ERROR] " + opened.message);
    return {};
  }
  RipReport report;
  std::error_code ignored;
  report.image = std::filesystem::absolute(request.image_path, ignored).string();
  report.label = opened.image->Label();
  DiscRipper ripper(request, *opened.image, report);
  const DiscRipOutcome outcome = ripper.RipAll();
  const bool reported = std::filesystem::exists(ripper.ReportPath(), ignored);
  return {outcome, reported ? ripper.ReportPath().string() : std::string()};
}

}  // namespace splicery
