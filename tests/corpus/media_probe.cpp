#include "media_probe.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "external_tools.h"

namespace splicery::corpus {

namespace {

double RationalValue(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  const double denominator = std::stod(text.substr(slash + 1));
  return denominator == 0 ? 0 : std::stod(text.substr(0, slash)) / denominator;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(Trimmed(field));
  return fields;
}

// Per stream of a framemd5 listing: its media type and time base.
struct HashedStream {
  std::string media_type;
  double time_base = 0;
};

// Reads header lines such as "#tb 1: 1/44100" and "#media_type 1: audio".
void ReadStreamHeader(const std::string& line, std::map<int, HashedStream>& streams) {
  std::istringstream in(line.substr(1));
  std::string key;
  std::string index_text;
  std::string value;
  in >> key >> index_text >> value;
  if (index_text.empty() || index_text.back() != ':') return;
  HashedStream& stream = streams[std::stoi(index_text)];
  if (key == "tb") stream.time_base = RationalValue(value);
  if (key == "media_type") stream.media_type = value;
}

std::string PictureTypeListing(const std::filesystem::path& file) {
  return RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type", "-of",
                     "csv=p=0", file.string()})
      .out;
}

std::string PictureTypes(const std::string& listing) {
  std::string types;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::string type = Trimmed(line.substr(0, line.find(',')));
    if (!type.empty()) types += type;
  }
  return types;
}

// The two listings a decode gives: frame checksums (ffmpeg) and picture types (ffprobe).
struct DecodeListings {
  int exit_status = -1;
  std::string messages;
  std::string checksums;
  std::string picture_types;
};

DecodeListings RunDecode(const std::filesystem::path& file) {
  // Every decoded picture is listed, also those that share a time stamp.
  const CommandResult decode = RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0",
                                           "-vsync", "passthrough", "-f", "framemd5", "-"});
  return {decode.exit_status, decode.err, decode.out, PictureTypeListing(file)};
}

DecodedMedia ParseListings(const DecodeListings& listings) {
  DecodedMedia media;
  media.exit_status = listings.exit_status;
  media.messages = listings.messages;
  std::map<int, HashedStream> streams;
  std::istringstream lines(listings.checksums);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      ReadStreamHeader(line, streams);
      continue;
    }
    // stream, dts, pts, duration, size, hash
    const std::vector<std::string> fields = Fields(line, ',');
    if (fields.size() < 6) continue;
    const HashedStream& stream = streams[std::stoi(fields[0])];
    if (stream.media_type == "video") media.video_frames.push_back(fields[5]);
    if (stream.media_type == "audio") media.audio_seconds += std::stod(fields[3]) * stream.time_base;
  }
  media.picture_types = PictureTypes(listings.picture_types);
  return media;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written under a temporary name and renamed, so a test running alongside
// reads either nothing or the whole file.
void WriteTextAtomically(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".part" + std::to_string(::getpid());
  std::ofstream(temporary, std::ios::binary) << text;
  std::filesystem::rename(temporary, path);
}

}  // namespace

std::optional<VideoFormat> ProbeVideoFormat(const std::filesystem::path& file) {
  const CommandResult probe =
      RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,r_frame_rate", "-of", "default=noprint_wrappers=1", file.string()});
  if (probe.exit_status != 0) return std::nullopt;
  VideoFormat format;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "width") format.width = std::stoi(value);
    if (key == "height") format.height = std::stoi(value);
    if (key == "r_frame_rate") format.frame_rate = RationalValue(value);
  }
  return format;
}

DecodedMedia DecodeMedia(const std::filesystem::path& file) { return ParseListings(RunDecode(file)); }

std::vector<double> ProbeVideoFrameTimes(const std::filesystem::path& file) {
  const CommandResult run = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "frame=best_effort_timestamp_time", "-of", "csv=p=0", file.string()});
  std::vector<double> times;
  if (run.exit_status != 0) return times;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string time = Trimmed(line.substr(0, line.find(',')));
    if (!time.empty()) times.push_back(std::stod(time));
  }
  return times;
}

DecodedMedia DecodeCorpusSource(const std::filesystem::path& file) {
  const std::filesystem::path checksums = file.string() + ".framemd5";
  const std::filesystem::path picture_types = file.string() + ".pict_types";
  if (std::filesystem::exists(checksums) && std::filesystem::exists(picture_types)) {
    return ParseListings({0, "", ReadText(checksums), ReadText(picture_types)});
  }
  const DecodeListings listings = RunDecode(file);
  if (listings.exit_status == 0 && listings.messages.empty()) {
    WriteTextAtomically(picture_types, listings.picture_types);
    WriteTextAtomically(checksums, listings.checksums);
  }
  return ParseListings(listings);
}

}  // namespace splicery::corpus
