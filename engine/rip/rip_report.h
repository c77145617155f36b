// The report of a disc's rip, a JSON file an archive can keep beside the
// outputs: the image, and for each track its files, size, SHA-256, sector
// check and every damaged sector with the output bytes and pictures it
// spoils. Each track is one line, so that a resumed rip can read back what an
// earlier one finished.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rip/damage_places.h"

namespace splicery {

struct DamageEntry {
  std::int64_t sector = 0;       // counted from the track file's first sector, as `check` counts
  std::int64_t disc_sector = 0;  // its address on the disc
  unsigned faults = 0;
  std::optional<std::int64_t> output_offset;  // none when its data is not in the output
  std::optional<PictureSpan> pictures;
  std::optional<PictureRate> rate;
  bool after_stream_end = false;  // an empty sector after the stream, left out
};

// "sector 12345: user data fails its check value; pictures 2301-2310, 0:01:16.743-0:01:17.077"
std::string DamageText(const DamageEntry& damage);

struct TrackEntry {
  int track = 0;
  std::string file;    // the MPEGAV file, "AVSEQ01.DAT"
  std::string output;  // file names in the report's folder
  std::string chapters;
  std::int64_t bytes = 0;
  std::string sha256;
  std::int64_t sectors = 0;
  std::int64_t empty_sectors = 0;  // after the stream's end, left out
  int entry_points = 0;
  std::vector<DamageEntry> damage;
  // A resumed rip's track that was not written again: its line from the earlier report.
  std::string kept_line;
};

struct RipReport {
  std::string image;
  std::string label;
  bool complete = false;  // every track written
  std::vector<TrackEntry> tracks;
};

// The damaged sectors the entry names, kept or not.
std::size_t DamagedSectorCount(const TrackEntry& track);

std::string ReportJson(const RipReport& report);

// What a report says of each finished track's output, by track number.
struct FinishedOutput {
  std::string output;
  std::string chapters;
  std::int64_t bytes = 0;
  std::string sha256;
  std::string line;  // the track's whole line, kept as it is when the track is skipped
};
std::map<int, FinishedOutput> FinishedOutputs(const std::string& report_json);

}  // namespace splicery
