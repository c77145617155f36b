/*
 * Runs ffprobe and ffmpeg through RunCommand and turns their text listings into formats,
 * checksums, picture types, frame times and packets. One group of helpers produces listings and
 * another parses them, so a parser works the same on fresh output and on a listing read back from
 * disk. DecodeMedia and DecodeCorpusSource both end in ParseListings, which joins ffmpeg's
 * checksums with ffprobe's picture types; they differ in whether the listings pass through
 * KeptListing. That function stores the raw text beside the media file, and the parsing is done
 * again on each call.
 */
#include "media_probe.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "external_tools.h"
#include "whole_file.h"

namespace splicery::corpus {

namespace {

// Reads "30000/1001" as about 29.97 and a plain "25" as 25. A zero denominator, as in "0/0", gives
// 0 instead of a division by zero; text that is no number makes std::stod throw.
double RationalValue(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  const double denominator = std::stod(text.substr(slash + 1));
  return denominator == 0 ? 0 : std::stod(text.substr(0, slash)) / denominator;
}

// Strips spaces only, not tabs or carriage returns; text of nothing but spaces becomes empty.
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

// The "key=value" lines of ffprobe's default listing, in order.
std::vector<std::pair<std::string, std::string>> KeyValueLines(const std::string& listing) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first equals sign, so a value may contain more of them. Lines without one are
    // dropped.
    const auto equals = line.find('=');
    if (equals != std::string::npos) pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return pairs;
}

// Per stream of a framemd5 listing: its media type and time base.
struct HashedStream {
  std::string media_type;
  // Stays 0 if the listing gives no time base, and the stream's audio then adds nothing to the
  // total length.
  double time_base = 0;
};

// Reads header lines such as "#tb 1: 1/44100" and "#media_type 1: audio".
void ReadStreamHeader(const std::string& line, std::map<int, HashedStream>& streams) {
  std::istringstream in(line.substr(1));
  std::string key;
  std::string index_text;
  std::string value;
  in >> key >> index_text >> value;
  // Only per-stream lines have an index with a colon as their second word. Other header lines,
  // such as "#format: frame checksums", stop here before std::stoi could throw on them.
  if (index_text.empty() || index_text.back() != ':') return;
  // std::stoi stops at the colon, so "1:" gives 1. The first line for a stream creates its entry
  // and later ones fill in the same entry.
  HashedStream& stream = streams[std::stoi(index_text)];
  if (key == "tb") stream.time_base = RationalValue(value);
  if (key == "media_type") stream.media_type = value;
}

CommandResult PictureTypeListing(const std::filesystem::path& file) {
  return RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type", "-of",
                     "csv=p=0", file.string()});
}

// Every picture of the first video stream, also those that share a time stamp.
CommandResult FirstVideoChecksumListing(const std::filesystem::path& file) {
  // Passthrough keeps ffmpeg from repeating or dropping pictures to even out the frame rate, which
  // would change the number of checksums. With -nostdin it leaves the caller's input alone.
  return RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-fps_mode",
                     "passthrough", "-f", "framemd5", "-"});
}

// Every decoded frame of every stream.
CommandResult ChecksumListing(const std::filesystem::path& file) {
  return RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0", "-vsync", "passthrough",
                     "-f", "framemd5", "-"});
}

std::vector<std::string> Checksums(const std::string& listing) {
  std::vector<std::string> sums;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last column. For a line without a comma, rfind gives npos, npos + 1 wraps to
    // 0, and the whole line is taken.
    sums.push_back(Trimmed(line.substr(line.rfind(',') + 1)));
  }
  return sums;
}

std::string PictureTypes(const std::string& listing) {
  std::string types;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // Takes the text before the first comma, so "I" and "I," both add one I.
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

// The status and messages are those of the ffmpeg run alone. A failed ffprobe run shows only in
// picture types that are missing or too few.
DecodeListings RunDecode(const std::filesystem::path& file) {
  const CommandResult decode = ChecksumListing(file);
  return {decode.exit_status, decode.err, decode.out, PictureTypeListing(file).out};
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
    // The header lines come before the frames, so the stream's type and time base are known by
    // now. A stream without a header gets an empty media type and is counted nowhere.
    const HashedStream& stream = streams[std::stoi(fields[0])];
    if (stream.media_type == "video") media.video_frames.push_back(fields[5]);
    // Durations are in ticks of the stream's time base: 1152 ticks at 1/44100 add about 0.0261
    // seconds.
    if (stream.media_type == "audio") media.audio_seconds += std::stod(fields[3]) * stream.time_base;
  }
  media.picture_types = PictureTypes(listings.picture_types);
  return media;
}

// Written under a temporary name and renamed, so a test running alongside
// reads either nothing or the whole file.
void WriteTextAtomically(const std::filesystem::path& path, const std::string& text) {
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces the name in one step. The process id keeps two writers from sharing a temporary file.
  const std::filesystem::path temporary = path.string() + ".part" + std::to_string(::getpid());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is renamed.
  std::ofstream(temporary, std::ios::binary) << text;
  std::filesystem::rename(temporary, path);
}

// A listing of material that does not change: a clean one is kept beside the
// file, named with the suffix, and read back by later calls.
CommandResult KeptListing(const std::filesystem::path& file, const std::string& suffix,
                          CommandResult (*listing)(const std::filesystem::path&)) {
  const std::filesystem::path kept = file.string() + suffix;
  // Only clean runs are kept, so status 0 and no messages are true of the stored run. Ages are not
  // compared: if the media file or the listing command changes, the kept listing must be deleted.
  if (std::filesystem::exists(kept)) return {0, ReadWholeFile(kept), ""};
  const CommandResult run = listing(file);
  // A run that fails or prints any message is returned but not kept, so the next call runs the
  // tool again.
  if (run.exit_status == 0 && run.err.empty()) WriteTextAtomically(kept, run.out);
  return run;
}

}  // namespace

std::optional<VideoFormat> ProbeVideoFormat(const std::filesystem::path& file) {
  const CommandResult probe =
      RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,r_frame_rate", "-of", "default=noprint_wrappers=1", file.string()});
  // Only a failing ffprobe gives no value. If it succeeds without printing a field, that field
  // stays 0.
  if (probe.exit_status != 0) return std::nullopt;
  VideoFormat format;
  for (const auto& [key, value] : KeyValueLines(probe.out)) {
    if (key == "width") format.width = std::stoi(value);
    if (key == "height") format.height = std::stoi(value);
    if (key == "r_frame_rate") format.frame_rate = RationalValue(value);
  }
  return format;
}

DecodedMedia DecodeMedia(const std::filesystem::path& file) { return ParseListings(RunDecode(file)); }

std::string ProbePictureTypes(const std::filesystem::path& file) { return PictureTypes(PictureTypeListing(file).out); }

std::vector<std::string> VideoChecksums(const std::filesystem::path& file) {
  return Checksums(FirstVideoChecksumListing(file).out);
}

std::string MaterialPictureTypes(const std::filesystem::path& file) {
  // DecodeCorpusSource uses the same suffix with the same listing function, so either call can
  // read what the other kept. A different listing needs a suffix of its own, as ".v0.framemd5" and
  // ".framemd5" have.
  return PictureTypes(KeptListing(file, ".pict_types", PictureTypeListing).out);
}

std::vector<std::string> MaterialVideoChecksums(const std::filesystem::path& file) {
  return Checksums(KeptListing(file, ".v0.framemd5", FirstVideoChecksumListing).out);
}

std::vector<DecodedFrame> ProbeDecodedFrames(const std::filesystem::path& file, const std::string& stream) {
  const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                          "frame=best_effort_timestamp_time,nb_samples:stream=sample_rate", "-of",
                                          "default=nw=1", file.string()});
  // A frame without a time stays out; its sample count must not go to the frame before.
  std::vector<std::optional<DecodedFrame>> frames;
  // Runs parallel to frames, one element for each, including the frames without a time.
  std::vector<double> samples;
  double rate = 0;
  for (const auto& [key, value] : KeyValueLines(probe.out)) {
    const bool known = !value.empty() && value != "N/A";
    // The time line opens a new frame, and a sample count that follows belongs to the frame opened
    // last.
    if (key == "best_effort_timestamp_time") {
      frames.push_back(known ? std::optional<DecodedFrame>(DecodedFrame{std::stod(value), 0}) : std::nullopt);
      samples.push_back(0);
    } else if (key == "nb_samples" && known && !samples.empty()) {
      samples.back() = std::stod(value);
    } else if (key == "sample_rate" && known) {
      rate = std::stod(value);
    }
  }
  std::vector<DecodedFrame> timed;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i]) continue;
    timed.push_back(*frames[i]);
    // The lengths are worked out after the loop, so it doesn't matter whether the rate is listed
    // before or after the frames. 1024 samples at 48000 Hz last about 0.0213 seconds; video has no
    // rate and keeps length 0.
    if (rate > 0) timed.back().length = samples[i] / rate;
  }
  return timed;
}

std::vector<double> ProbeVideoFrameTimes(const std::filesystem::path& file) {
  std::vector<double> times;
  for (const DecodedFrame& frame : ProbeDecodedFrames(file, "v:0")) times.push_back(frame.time);
  return times;
}

// Needs n to be a valid index, so times must not be empty.
std::string TimeSinceFirstText(const std::vector<double>& times, std::size_t n) {
  // Rounds once, before splitting into fields, so the carry comes out right: 59.9996 s is 60000 ms
  // and gives "0:01:00.000", not 60 seconds. 3725.5 s gives "1:02:05.500".
  const long milliseconds = std::lround((times[n] - times[0]) * 1000);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%03ld", milliseconds / 3600000, milliseconds / 60000 % 60,
                milliseconds / 1000 % 60, milliseconds % 1000);
  return text;
}

std::vector<VideoPacket> ProbeVideoPackets(const std::filesystem::path& file) {
  // ffprobe lists a packet's fields in an order of its own: each packet's end is marked.
  const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "packet=pos,flags,dts_time", "-of", "default", file.string()});
  std::vector<VideoPacket> packets;
  VideoPacket packet;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "[/PACKET]") {
      packets.push_back(packet);
      // Without the reset, a packet lacking a field would take over the value of the packet before
      // it.
      packet = {};
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    // A packet whose position ffprobe doesn't know gets -1, which no real file offset can equal.
    if (key == "pos") packet.position = value == "N/A" ? -1 : std::stoll(value);
    if (key == "flags") packet.key = value.find('K') != std::string::npos;
    if (key == "dts_time" && value != "N/A") packet.decoding_time = std::stod(value);
  }
  return packets;
}

std::string UnevenDecodingTimes(const std::filesystem::path& file, double picture_seconds) {
  constexpr int kFaultsTold = 5;
  const std::vector<VideoPacket> packets = ProbeVideoPackets(file);
  if (packets.empty()) return "no video packet";
  std::string faults;
  int told = 0;
  // Starts at the second packet, since each is compared with the one before; a single packet
  // therefore has no faults.
  for (std::size_t i = 1; i < packets.size() && told < kFaultsTold; ++i) {
    const std::optional<double> before = packets[i - 1].decoding_time;
    const std::optional<double> at = packets[i].decoding_time;
    // A missing time on either side counts as a fault and is printed as -1, so one missing stamp
    // between two others is told twice. At 0.04 s a picture, a step of 0.0404 s passes and one of
    // 0.08 s is told.
    if (before && at && std::abs(*at - *before - picture_seconds) <= 0.0005) continue;
    char text[96];
    std::snprintf(text, sizeof text, "picture %zu decoded at %.4f s after %.4f s; ", i, at.value_or(-1),
                  before.value_or(-1));
    faults += text;
    ++told;
  }
  return faults;
}

DecodedMedia DecodeCorpusSource(const std::filesystem::path& file) {
  const CommandResult checksums = KeptListing(file, ".framemd5", ChecksumListing);
  const CommandResult picture_types = KeptListing(file, ".pict_types", PictureTypeListing);
  // The status and messages come from the checksum listing, as in RunDecode. When that listing was
  // kept they are 0 and empty.
  return ParseListings({checksums.exit_status, checksums.err, checksums.out, picture_types.out});
}

}  // namespace splicery::corpus
