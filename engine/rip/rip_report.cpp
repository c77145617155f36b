/*
 * Writes a rip's report as JSON text and reads finished tracks back out of such text. ReportJson
 * puts each track on one line through TrackJson, and FinishedOutputs finds those lines again by
 * searching for literal markers, not by parsing JSON. The spacing after colons, the key names and
 * a track line's leading "track" key are therefore a contract between the two halves: change one
 * and the other must follow. A line that was read back can return as kept_line, which goes into
 * the next report unaltered.
 */
#include "rip/rip_report.h"

#include <charconv>
#include <cstdio>

#include "disc/sector_check.h"

namespace splicery {

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // An escape is six characters, so with its terminating null it fits in eight.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Pair(std::int64_t first, std::int64_t second) {
  return "[" + std::to_string(first) + ", " + std::to_string(second) + "]";
}

// Keys are written even when a value is absent, as null. The output bytes are a half-open range,
// while the picture pair includes its last picture.
std::string DamageJson(const DamageEntry& damage) {
  std::string json = "{\"sector\": " + std::to_string(damage.sector) +
                     ", \"disc_sector\": " + std::to_string(damage.disc_sector) +
                     ", \"faults\": " + Quoted(SectorDamageWords(damage.faults)) + ", \"output_bytes\": ";
  json += damage.output_offset ? Pair(*damage.output_offset, *damage.output_offset + kSectorUserDataSize) : "null";
  json += ", \"pictures\": ";
  json += damage.pictures ? Pair(damage.pictures->first, damage.pictures->last) : "null";
  json += ", \"time\": ";
  // Times need both the pictures and a rate. The end is the start of the picture after the last:
  // pictures 10 to 12 give the times of 10 and 13.
  json += damage.pictures && damage.rate
              ? "[" + Quoted(MillisecondTimeText(damage.pictures->first, *damage.rate)) + ", " +
                    Quoted(MillisecondTimeText(damage.pictures->last + 1, *damage.rate)) + "]"
              : "null";
  return json + ", \"text\": " + Quoted(DamageText(damage)) + "}";
}

// The top-level fields come before the damage array, and the field readers take the first match in
// the line, so keep that order.
std::string TrackJson(const TrackEntry& track) {
  if (!track.kept_line.empty()) return track.kept_line;
  std::string json = "{\"track\": " + std::to_string(track.track) + ", \"file\": " + Quoted(track.file) +
                     ", \"output\": " + Quoted(track.output) + ", \"chapters\": " + Quoted(track.chapters) +
                     ", \"bytes\": " + std::to_string(track.bytes) + ", \"sha256\": " + Quoted(track.sha256) +
                     ", \"sectors\": " + std::to_string(track.sectors) +
                     ", \"empty_sectors_after_end\": " + std::to_string(track.empty_sectors) +
                     ", \"entry_points\": " + std::to_string(track.entry_points) + ", \"damaged_sectors\": [";
  for (std::size_t n = 0; n < track.damage.size(); ++n) json += (n ? ", " : "") + DamageJson(track.damage[n]);
  return json + "]}";
}

// The string value after "key": in a line; none when absent.
std::optional<std::string> StringField(const std::string& line, const std::string& key) {
  // The opening quote is part of the marker, so "bytes" does not match inside "output_bytes".
  const std::string marker = "\"" + key + "\": \"";
  std::size_t at = line.find(marker);
  if (at == std::string::npos) return std::nullopt;
  std::string value;
  for (at += marker.size(); at < line.size() && line[at] != '"'; ++at) {
    if (line[at] == '\\' && line.compare(at + 1, 1, "u") == 0 && at + 6 <= line.size()) {
      // Only control characters are written as \u00XX.
      unsigned code = 0;
      std::from_chars(line.data() + at + 2, line.data() + at + 6, code, 16);
      value += static_cast<char>(code);
      at += 5;
      continue;
    }
    // Dropping the backslash and taking the next character undoes the other two escapes of Quoted,
    // and keeps an escaped quote from ending the value.
    if (line[at] == '\\' && at + 1 < line.size()) ++at;
    value += line[at];
  }
  // Running off the line means the closing quote is missing, so a cut-off value counts as absent.
  if (at >= line.size()) return std::nullopt;
  return value;
}

// Parsing stops at the first character that is not a digit, so the comma after a number does no
// harm. Text that is not a number, or one too large for 64 bits, gives none.
std::optional<std::int64_t> NumberField(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\": ";
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return std::nullopt;
  std::int64_t value = 0;
  const char* first = line.data() + at + marker.size();
  if (std::from_chars(first, line.data() + line.size(), value).ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::string DamageText(const DamageEntry& damage) {
  std::string text = "sector " + std::to_string(damage.sector) + ": " + SectorDamageWords(damage.faults) + "; ";
  // Tested first, because a sector left out after the end has no output offset either and would
  // otherwise be described as lying before the first pack.
  if (damage.after_stream_end) return text + "after the stream's end, not in the output";
  if (!damage.output_offset) return text + "before the first pack, not in the output";
  return text + PictureSpanText(damage.pictures, damage.rate);
}

std::size_t DamagedSectorCount(const TrackEntry& track) {
  if (track.kept_line.empty()) return track.damage.size();
  std::size_t count = 0;
  // A kept track has no damage entries in memory, so the openings of its damage objects are
  // counted in the text. The brace in the marker keeps "disc_sector" and "sectors" from being
  // counted.
  for (std::size_t at = track.kept_line.find("{\"sector\": "); at != std::string::npos;
       at = track.kept_line.find("{\"sector\": ", at + 1)) {
    ++count;
  }
  return count;
}

std::string ReportJson(const RipReport& report) {
  std::size_t damaged = 0;
  for (const TrackEntry& track : report.tracks) damaged += DamagedSectorCount(track);
  std::string json = "{\n  \"image\": " + Quoted(report.image) + ",\n  \"label\": " + Quoted(report.label) +
                     ",\n  \"complete\": " + (report.complete ? "true" : "false") +
                     ",\n  \"damaged_sectors\": " + std::to_string(damaged) + ",\n  \"tracks\": [\n";
  for (std::size_t n = 0; n < report.tracks.size(); ++n) {
    json += "    " + TrackJson(report.tracks[n]) + (n + 1 < report.tracks.size() ? ",\n" : "\n");
  }
  return json + "  ]\n}\n";
}

// The report's "complete" field is not consulted, so an unfinished report still yields its tracks.
// If a track number occurs twice, the later line wins.
std::map<int, FinishedOutput> FinishedOutputs(const std::string& report_json) {
  std::map<int, FinishedOutput> finished;
  std::size_t start = 0;
  while (start < report_json.size()) {
    std::size_t end = report_json.find('\n', start);
    if (end == std::string::npos) end = report_json.size();
    std::string line = report_json.substr(start, end - start);
    start = end + 1;
    const std::size_t open = line.find("{\"track\": ");
    if (open == std::string::npos) continue;
    // The indent and the trailing comma are stripped because ReportJson adds its own around a kept
    // line; a comma left in would be doubled.
    line.erase(0, open);
    if (!line.empty() && line.back() == ',') line.pop_back();
    const auto track = NumberField(line, "track");
    const auto output = StringField(line, "output");
    const auto chapters = StringField(line, "chapters");
    const auto bytes = NumberField(line, "bytes");
    const auto sha256 = StringField(line, "sha256");
    // A track line lacking one of these fields is passed over, so its track is not listed as
    // finished.
    if (!track || !output || !chapters || !bytes || !sha256) continue;
    finished[static_cast<int>(*track)] = {*output, *chapters, *bytes, *sha256, line};
  }
  return finished;
}

}  // namespace splicery
