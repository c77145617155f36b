// splicery-cli rip, run as a child process on the made images: its outputs
// against the streams the images were authored from and `convert` of the DAT
// files, its digests against sha256sum, its chapters and damage against
// ffprobe's packet list and vcd-info's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "../cli/cli_process.h"
#include "external_tools.h"
#include "numbers/number_text.h"
#include "temp_file.h"
#include "video_cd_material.h"
#include "whole_file.h"

namespace splicery::disc {
namespace {

namespace fs = std::filesystem;
using corpus::RunCommand;

// The bytes each sector adds to an output. Dividing an output's size or a byte position in it by
// this gives a sector count or index.
constexpr std::int64_t kUserData = 2324;
// The bytes `convert` adds after the last sector, taken off again before its output is compared
// with a rip.
constexpr std::int64_t kEndCode = 4;
// The rip ran to its end but met damaged sectors. Failed rips exit with 3 and wrong arguments with
// 64.
constexpr int kExitDamaged = 4;
constexpr std::int64_t kUserDataStart = 24;  // in a raw sector, after its sync pattern, header and subheader
constexpr std::array<std::uint8_t, 4> kPackStart = {0x00, 0x00, 0x01, 0xBA};

// The report's line for a track.
std::string TrackLine(const std::string& report, int track) {
  for (const std::string& line : Lines(report)) {
    // The comma after the number keeps track 2 from matching a line for track 20. With no such
    // line the result is empty, for which Field gives an empty string and NumberField -1.
    if (line.find("{\"track\": " + std::to_string(track) + ",") != std::string::npos) return line;
  }
  return {};
}

// A string field of a report line, as it is written there.
std::string Field(const std::string& line, const std::string& key) {
  // The marker takes in the value's opening quote, so a number field of the same key doesn't
  // match. The value runs to the next quote, with no escapes undone.
  const std::string marker = "\"" + key + "\": \"";
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return line.substr(start, line.find('"', start) - start);
}

// A number field of a report line; -1 when it has none.
std::int64_t NumberField(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\": ";
  const std::size_t at = line.find(marker);
  // stoll stops at the first character that isn't a digit, so the comma or brace after the number
  // does no harm. A key whose value is a string would make it throw.
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + marker.size()));
}

// Every "text" of a report line's damaged sectors, in order.
std::vector<std::string> DamageTexts(const std::string& line) {
  std::vector<std::string> texts;
  for (std::size_t at = line.find("\"text\": \""); at != std::string::npos; at = line.find("\"text\": \"", at + 1)) {
    // 9 is the length of the marker "text": " with its quotes and space, so start is the text's
    // first character.
    const std::size_t start = at + 9;
    texts.push_back(line.substr(start, line.find('"', start) - start));
  }
  return texts;
}

std::string Sha256Sum(const fs::path& file) {
  const corpus::CommandResult run = RunCommand({"sha256sum", file.string()});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // sha256sum prints the digest, then spaces and the file name, so the digest is what comes before
  // the first space.
  return run.out.substr(0, run.out.find(' '));
}

// The name rip gives an output when there is no --name: image "disc" and track 2 give
// disc-track02.mpg.
std::string TrackName(const std::string& image, int track) {
  return image + "-track" + (track < 10 ? "0" : "") + std::to_string(track) + ".mpg";
}

// A video packet as ffprobe lists it: where it starts in the file, when it is shown.
struct ProbedPacket {
  std::int64_t position = 0;
  double time = 0;
  bool key = false;
};

// Expects each line to hold time, position and flags in that order, as in "0.5,2048,K__", where a
// K marks a key picture. A packet listed without a time or position makes stod or stoll throw,
// which fails the test.
std::vector<ProbedPacket> ProbedPackets(const fs::path& file) {
  const corpus::CommandResult run = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                "packet=pts_time,pos,flags", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::vector<ProbedPacket> packets;
  for (const std::string& line : Lines(run.out)) {
    std::istringstream fields(line);
    std::string time, position, flags;
    std::getline(fields, time, ',');
    std::getline(fields, position, ',');
    std::getline(fields, flags, ',');
    packets.push_back({std::stoll(position), std::stod(time), flags.find('K') != std::string::npos});
  }
  return packets;
}

// What ffprobe's packet list puts in the output bytes [first, end): the
// pictures whose data, from their packet to the next picture's in the file,
// touches them, and the time from the first one's showing to the last one's end.
std::string ProbedPictureWords(const std::vector<ProbedPacket>& packets, std::int64_t first, std::int64_t end,
                               double picture_seconds) {
  std::vector<double> times;
  for (const ProbedPacket& packet : packets) times.push_back(packet.time);
  // A picture's number is its rank by time shown, not its place in the file. With B pictures the
  // two differ: for I P B B in the file, the P comes second but is shown fourth, so it is picture
  // 3.
  std::sort(times.begin(), times.end());
  std::vector<ProbedPacket> in_file = packets;
  std::sort(in_file.begin(), in_file.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  long lowest = -1, highest = -1;
  for (std::size_t n = 0; n < in_file.size(); ++n) {
    // The last picture's data has no successor to end it, so it counts as running to the end of
    // the file.
    const std::int64_t next = n + 1 < in_file.size() ? in_file[n + 1].position : INT64_MAX;
    // A picture whose successor's packet starts exactly at `first` still counts, because its last
    // bytes can lie in that packet ahead of the next picture.
    if (in_file[n].position >= end || next < first) continue;
    // The times come from these same packets, so the search lands on an equal value and its index
    // is the picture's number.
    const long number = std::lower_bound(times.begin(), times.end(), in_file[n].time) - times.begin();
    lowest = lowest < 0 ? number : std::min(lowest, number);
    highest = std::max(highest, number);
  }
  // Reached when the bytes end at or before the first picture's packet, or when there are no
  // packets. Returning here also keeps times[0] from being read in an empty list.
  if (lowest < 0) return "before the first picture";
  // Times are counted from the first picture shown, as the report does, and rounded only after the
  // subtraction.
  const auto ms = [&](double seconds) { return static_cast<std::int64_t>(std::llround((seconds - times[0]) * 1000)); };
  const std::string numbers = lowest == highest ? "picture " + std::to_string(lowest)
                                                : "pictures " + std::to_string(lowest) + "-" + std::to_string(highest);
  return numbers + ", " + MillisecondsText(ms(times[lowest])) + "-" +
         MillisecondsText(ms(times[highest] + picture_seconds));
}

// The DAT's first sector whose user data starts with a pack.
std::int64_t FirstPackSector(const fs::path& dat) {
  // Looks at one place in each sector, the start of its user data, so a pack start code elsewhere
  // isn't taken for the first. The size test comes before the comparison to keep it inside the
  // buffer. If no sector starts with a pack, the result is the number of sectors in the file.
  const std::vector<std::uint8_t> bytes = TempFolder::Read(dat.string());
  std::int64_t sector = 0;
  for (std::size_t at = kDatHeaderSize + kUserDataStart;
       at + kPackStart.size() <= bytes.size() && !std::equal(kPackStart.begin(), kPackStart.end(), &bytes[at]);
       at += kDatSectorSize) {
    ++sector;
  }
  return sector;
}

std::int64_t SectorsOf(const fs::path& dat) {
  return static_cast<std::int64_t>((fs::file_size(dat) - kDatHeaderSize) / kDatSectorSize);
}

class RipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  // Chosen by its place in the list. The damage and truncation tests below use this disc's sector
  // numbers.
  const VideoCdImage& ThreeTracks() const { return VideoCdImages()[3]; }
  // Puts the subcommand in front, so tests pass only what follows `rip`.
  CliResult Rip(std::vector<std::string> args, CliLimits limits = {}) {
    args.insert(args.begin(), "rip");
    return RunCli(args, folder_, limits);
  }
  fs::path Out(const std::string& name) { return out_ / name; }

  // Must be declared before out_, which is initialized from it: members are set up in order of
  // declaration.
  TempFolder folder_;
  // Only a path: the folder isn't made here, so a test that needs it there creates it, and
  // AMissingFolderIsMade can start without it.
  fs::path out_ = fs::path(folder_.Path("out"));
};

// vcdimager stores the stream's bytes as they are, in the sectors from the
// first pack's, and ends the track with empty sectors: the rip gives the
// stream back, byte for byte, and says how many empty sectors it left out.
TEST_F(RipTest, EachTrackIsTheStreamItWasAuthoredFromWithTheDigestSha256sumGives) {
  for (const VideoCdImage& image : VideoCdImages()) {
    SCOPED_TRACE(image.name);
    // Every image gives outputs with the same "disc" names, so files left from the one before
    // could pass for this one's.
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult ripped = Rip({CuePath(image).string(), "--to", out_.string()});
    ASSERT_EQ(ripped.status, 0) << ripped.out << ripped.err;
    const std::string report = ReadWholeFile(Out("disc.report.json"));
    EXPECT_NE(report.find("\"complete\": true"), std::string::npos) << report;
    for (int track = 2; track < 2 + image.tracks; ++track) {
      const fs::path output = Out(TrackName("disc", track));
      EXPECT_EQ(TempFolder::Read(output.string()), TempFolder::Read(AuthoredStream(track).string())) << track;
      const fs::path dat = DatPath(image, track);
      // What remains of the DAT once the sectors before the first pack and those in the output are
      // taken away. For instance, 160 sectors with the first pack in sector 0 and an output of 145
      // * 2324 bytes leave 15.
      const std::int64_t empty =
          SectorsOf(dat) - FirstPackSector(dat) - static_cast<std::int64_t>(fs::file_size(output)) / kUserData;
      EXPECT_GT(empty, 0) << "vcdimager ends a track with empty sectors";
      const std::string line = TrackLine(report, track);
      EXPECT_EQ(NumberField(line, "empty_sectors_after_end"), empty) << line;
      EXPECT_NE(ripped.out.find("[INFO] Track " + std::to_string(track) + ": " + std::to_string(empty) +
                                " empty sectors after the stream's end, left out\n"),
                std::string::npos)
          << ripped.out;
      // The digest in the report is compared with one taken from the file on disk, so it must
      // describe the bytes that were really written.
      EXPECT_EQ(Field(line, "sha256"), Sha256Sum(output)) << line;
      EXPECT_NE(line.find("\"bytes\": " + std::to_string(fs::file_size(output)) + ","), std::string::npos) << line;
      EXPECT_NE(line.find("\"damaged_sectors\": []"), std::string::npos) << line;
      // The one entry point of each track is its first picture.
      EXPECT_EQ(ReadWholeFile(Out("disc-track0" + std::to_string(track) + ".chapters.txt")), "0:00:00.000 Entry 1\n");
    }
  }
}

// --to names a folder that is not there yet: made, one level, as mkdir makes it.
TEST_F(RipTest, AMissingFolderIsMade) {
  const fs::path made = out_;
  ASSERT_FALSE(fs::exists(made));
  // The added slash checks that a trailing separator doesn't stop the folder from being made or
  // its files from being found.
  const CliResult ripped = Rip({CuePath(ThreeTracks()).string(), "--to", made.string() + "/"});
  ASSERT_EQ(ripped.status, 0) << ripped.out << ripped.err;
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_TRUE(fs::exists(made / "disc.report.json"));
  EXPECT_TRUE(fs::exists(made / TrackName("disc", 2)));
}

// The entry sectors vcd-info lists for the disc, and the first sector of its first MPEG track.
std::vector<std::int64_t> ListedEntrySectors(const fs::path& cue, std::int64_t& track_start) {
  const corpus::CommandResult run = RunCommand({"vcd-info", "--no-banner", "--cue-file=" + cue.string()});
  std::vector<std::int64_t> entries;
  for (const std::string& line : Lines(run.out)) {
    // The sector number follows the "LSN" label, and stoll skips the blanks between them.
    if (line.find("ENTRY[") != std::string::npos) entries.push_back(std::stoll(line.substr(line.find("LSN") + 3)));
    std::istringstream fields(line);
    std::string number, msf, lsn;
    fields >> number >> msf >> lsn;
    // A row of the track table reads as number, time and sector. Asking for a third word passes
    // over other lines that begin with "2:".
    if (number == "2:" && !lsn.empty()) track_start = std::stoll(lsn);
  }
  return entries;
}

TEST_F(RipTest, ChaptersAreTheEntryPointsTimedAsFfprobeShowsTheirPictures) {
  const fs::path cue = ChapteredImagePath();
  if (cue.empty()) GTEST_SKIP() << "vcdxgen or vcdxbuild is not installed";
  fs::create_directories(out_);
  // The fields give the file name expected below: {label} is SUMMER_TRIP, {image} is disc, and
  // {NN} is the track in two digits. The space checks that the pattern's other text is kept as it
  // is.
  const CliResult ripped = Rip({cue.string(), "--to", out_.string(), "--name", "{label} {image}-{NN}.mpg"});
  ASSERT_EQ(ripped.status, 0) << ripped.out << ripped.err;
  const fs::path output = Out("SUMMER_TRIP disc-02.mpg");
  ASSERT_TRUE(fs::exists(output)) << ripped.out;

  std::int64_t track_start = -1;
  const std::vector<std::int64_t> entries = ListedEntrySectors(cue, track_start);
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_GE(track_start, 0);
  const fs::path dat = cue.parent_path() / "MPEGAV" / "AVSEQ01.DAT";
  const std::vector<ProbedPacket> packets = ProbedPackets(output);
  ASSERT_FALSE(packets.empty());
  double first_time = packets[0].time;
  // Packets come in file order, and the first in the file need not be the first shown, so the
  // start of the time scale is the lowest time.
  for (const ProbedPacket& packet : packets) first_time = std::min(first_time, packet.time);
  // The output's sector k holds bytes from k * 2324; the entry's picture starts in its sector.
  const std::int64_t first_output = FirstPackSector(dat);
  std::string expected;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    // An entry at the file's start, before its first pack, is the first picture.
    const std::int64_t sector = entries[n] - track_start - first_output;
    double time = first_time;
    if (sector >= 0) {
      // Dividing the packet's position by 2324 gives the output sector it starts in: 302120 to
      // 304443 all give 130. Only a key picture counts, as other pictures can start in the same
      // sector.
      const auto picture = std::find_if(packets.begin(), packets.end(), [&](const ProbedPacket& packet) {
        return packet.key && packet.position / kUserData == sector;
      });
      // Has to stop the test, since the next line reads through the iterator.
      ASSERT_NE(picture, packets.end()) << "entry " << n;
      time = picture->time;
    }
    expected += MillisecondsText(std::llround((time - first_time) * 1000)) + " Entry " + std::to_string(n + 1) + "\n";
  }
  EXPECT_EQ(ReadWholeFile(Out("SUMMER_TRIP disc-02.chapters.txt")), expected);
}

struct Damage {
  int track;
  std::int64_t sector;  // of the track's file
  bool sync;            // break the sync pattern, else a user-data byte under the check value
};

TEST_F(RipTest, DamagedSectorsAreCopiedAsReadAndNamedWithThePicturesFfprobePutsThere) {
  const fs::path images = folder_.Path("images");
  fs::create_directories(images);
  // The damage goes into a copy, because the made image is shared with the other tests.
  const fs::path cue = ImageCopy(ThreeTracks(), images, "damaged.bin");
  // Indexed by track number: in the BIN, the files of tracks 2, 3 and 4 start at sectors 450, 760
  // and 1070. The first two entries only fill the places of 0 and 1.
  const std::int64_t file_start[] = {0, 0, 450, 760, 1070};
  // Within a track the sectors must rise, because the expected texts are built in this order and
  // compared as a list with the report's.
  const std::vector<Damage> damage = {{2, 5, false}, {3, 40, false}, {3, 90, false}, {3, 120, true}, {4, 159, false}};
  {
    // The inner block closes the stream, so the damage is on disk before the child process opens
    // the image.
    std::fstream bin(images / "damaged.bin", std::ios::in | std::ios::out | std::ios::binary);
    for (const Damage& d : damage) {
      // Sector 40 of track 3 is sector 760 + 40 = 800 of the BIN, at byte 800 * 2352 = 1881600.
      const std::int64_t sector_start = (file_start[d.track] + d.sector) * kDatSectorSize;
      std::array<char, 4> edc{};
      bin.seekg(sector_start + kForm2EdcOffset);
      bin.read(edc.data(), 4);
      // A Form 2 sector may leave its check value as zeros, meaning none was computed. Changed
      // user data there couldn't be noticed, so such a sector is no use for this test. A broken
      // sync pattern shows without it.
      const bool has_check_value = edc != std::array<char, 4>{};
      ASSERT_TRUE(d.sync || has_check_value) << "sector " << d.sector << " has no check value";
      // Byte 5 lies in the 12-byte sync pattern, where the value is 0xFF. Byte 1000 lies in the
      // user data, which runs from 24 to 2347. The seek is also what allows a write after the read
      // on the same stream.
      bin.seekp(sector_start + (d.sync ? 5 : 1000));
      bin.put(d.sync ? '\x7f' : '\x55');
    }
  }
  fs::create_directories(out_);
  const CliResult ripped = Rip({cue.string(), "--to", out_.string()});
  // Damage alone doesn't fail the rip: the status tells of it, yet the report still says the rip
  // is complete.
  ASSERT_EQ(ripped.status, kExitDamaged) << ripped.out << ripped.err;
  const std::string report = ReadWholeFile(Out("damaged.report.json"));
  EXPECT_NE(report.find("\"complete\": true"), std::string::npos);
  EXPECT_NE(report.find("\"damaged_sectors\": 5,"), std::string::npos) << report;

  // The length of one picture at 29.97 pictures a second, about 33.37 ms. It puts the end of a
  // range at the end of its last picture, not at its start.
  const double picture_seconds = 1001.0 / 30000;
  for (int track = 2; track <= 4; ++track) {
    SCOPED_TRACE(track);
    const fs::path output = Out(TrackName("damaged", track));
    const std::string line = TrackLine(report, track);
    // convert copies every sector from the first pack's and adds an end code:
    // the rip stops before the empty sectors after the stream.
    const std::string converted = folder_.Path("converted.mpg");
    ASSERT_EQ(RunCli({"convert", cue.string(), converted, "--track", std::to_string(track)}, folder_).status, 0);
    std::vector<std::uint8_t> copied = TempFolder::Read(converted);
    // With 15 empty sectors this is 15 * 2324 + 4 = 34864 bytes to take off the end of the
    // converted file.
    const std::int64_t left_out = NumberField(line, "empty_sectors_after_end") * kUserData + kEndCode;
    // The sizes below are unsigned, so a file shorter than this would wrap round to a huge resize.
    ASSERT_GE(static_cast<std::int64_t>(copied.size()), left_out) << line;
    copied.resize(copied.size() - static_cast<std::size_t>(left_out));
    EXPECT_EQ(TempFolder::Read(output.string()), copied) << "not copied as read";
    const std::int64_t first_output = FirstPackSector(DatPath(ThreeTracks(), track));
    // The first sector of the DAT after those in the output. Damage from here on is in a sector
    // the rip left out.
    const std::int64_t after_output = first_output + static_cast<std::int64_t>(fs::file_size(output)) / kUserData;
    const std::vector<ProbedPacket> packets = ProbedPackets(output);
    std::vector<std::string> expected_texts;
    std::vector<std::string> expected_check;
    for (const Damage& d : damage) {
      if (d.track != track) continue;
      const std::string words = d.sync ? "sync pattern broken" : "user data fails its check value";
      // Negative for a sector before the first pack, so it is used only when in_output holds.
      const std::int64_t at = (d.sector - first_output) * kUserData;
      const bool in_output = d.sector >= first_output && d.sector < after_output;
      const std::string pictures = d.sector < first_output ? "before the first pack, not in the output"
                                   : in_output ? ProbedPictureWords(packets, at, at + kUserData, picture_seconds)
                                               : "after the stream's end, not in the output";
      expected_texts.push_back("sector " + std::to_string(d.sector) + ": " + words + "; " + pictures);
      // `check` is expected to name damage from the first pack's sector on, including sectors
      // after the stream's end, while the rip's report names the ones before it too.
      if (d.sector >= first_output) {
        expected_check.push_back("Sector " + std::to_string(d.sector) + " at offset " +
                                 std::to_string(kDatHeaderSize + d.sector * kDatSectorSize) + ": " +
                                 (d.sync ? "sync pattern" : "EDC") + "; " +
                                 (in_output ? pictures : "after the stream's end"));
      }
      // The same words must appear on the console as in the report, so the text just added serves
      // for both.
      EXPECT_NE(ripped.out.find("[WARN] Track " + std::to_string(track) + ", " + expected_texts.back()),
                std::string::npos)
          << ripped.out;
    }
    EXPECT_EQ(DamageTexts(line), expected_texts) << line;
    EXPECT_EQ(Field(line, "sha256"), Sha256Sum(output));
    // check names the sectors of the output with the same pictures.
    const CliResult checked = RunCli({"check", cue.string(), "--track", std::to_string(track)}, folder_);
    // Finding damage is an ordinary result for `check`, which exits with 0 where rip exits with
    // kExitDamaged.
    ASSERT_EQ(checked.status, 0) << checked.err;
    for (const std::string& expected : expected_check) {
      EXPECT_NE(checked.out.find(expected + "\n"), std::string::npos) << expected << "\n" << checked.out;
    }
  }
}

TEST_F(RipTest, ResumeWritesOnlyTheTracksWhoseOutputIsMissingOrChanged) {
  fs::create_directories(out_);
  const std::string cue = CuePath(ThreeTracks()).string();
  ASSERT_EQ(Rip({cue, "--to", out_.string()}).status, 0);
  // A time no new file could have, so an output that was written again gives itself away even if
  // its bytes are the same.
  const fs::file_time_type long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (int track : {2, 4}) fs::last_write_time(Out(TrackName("disc", track)), long_ago);
  // Kept before the file is removed, to compare with what the resumed rip writes in its place.
  const std::vector<std::uint8_t> track3 = TempFolder::Read(Out(TrackName("disc", 3)).string());
  fs::remove(Out(TrackName("disc", 3)));

  const CliResult resumed = Rip({cue, "--to", out_.string(), "--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("Track 2 (1 of 3): disc-track02.mpg is already written, skipped"), std::string::npos)
      << resumed.out;
  EXPECT_NE(resumed.out.find("Track 3 (2 of 3): AVSEQ02.DAT to"), std::string::npos) << resumed.out;
  EXPECT_NE(resumed.out.find("Track 4 (3 of 3): disc-track04.mpg is already written, skipped"), std::string::npos);
  for (int track : {2, 4}) EXPECT_EQ(fs::last_write_time(Out(TrackName("disc", track))), long_ago) << track;
  EXPECT_EQ(TempFolder::Read(Out(TrackName("disc", 3)).string()), track3);
  std::string report = ReadWholeFile(Out("disc.report.json"));
  EXPECT_NE(report.find("\"complete\": true"), std::string::npos);
  // The resumed run writes a whole report, so skipped tracks must still be listed with the digest
  // of the file that was left alone.
  for (int track = 2; track <= 4; ++track) {
    EXPECT_EQ(Field(TrackLine(report, track), "sha256"), Sha256Sum(Out(TrackName("disc", track)))) << track;
  }

  // An output of the right size whose bytes changed is written again.
  {
    // Opening for both reading and writing keeps the contents, where writing alone would empty the
    // file. Only the byte at 5000 is replaced and the size stays the same.
    std::fstream output(Out(TrackName("disc", 4)), std::ios::in | std::ios::out | std::ios::binary);
    output.seekp(5000);
    output.put('\x42');
  }
  const CliResult again = Rip({cue, "--to", out_.string(), "--resume"});
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("Track 4 (3 of 3): AVSEQ03.DAT to"), std::string::npos) << again.out;
  report = ReadWholeFile(Out("disc.report.json"));
  EXPECT_EQ(Field(TrackLine(report, 4), "sha256"), Sha256Sum(Out(TrackName("disc", 4))));
}

// The files a failed rip left in the folder, and whether any is half written.
std::vector<std::string> FolderFiles(const fs::path& folder) {
  std::vector<std::string> names;
  // A failed rip may leave no folder at all, and iterating over a missing one would throw.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The order in which a folder lists its entries isn't specified, so sorting makes the result
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RipTest, BadInputGivesAClearErrorAndNothingHalfWrittenIsReportedAsDone) {
  const fs::path images = folder_.Path("images");
  fs::create_directories(images);
  std::ofstream(images / "missing.cue")
      << "FILE \"missing.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
  // Cut inside the last track's file.
  const fs::path truncated = ImageCopy(ThreeTracks(), images, "truncated.bin", (1070 + 50) * kDatSectorSize);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    // 3 when the arguments are good but an image, folder or write fails, and 64 when the arguments
    // themselves are refused.
    int status;
    std::string message_part;
    // Last and with a default, so only the case whose writes must fail has to set it.
    CliLimits limits = {};
  };
  const std::string folder = out_.string();
  const std::string cue = CuePath(ThreeTracks()).string();
  // missing.cue serves twice: as an image whose BIN isn't there, and as a plain file given where a
  // folder is expected. In "no parent folder" the output folder exists but "absent" doesn't, so
  // two levels would have to be made.
  const std::vector<Case> cases = {
      {"missing BIN", {(images / "missing.cue").string(), "--to", folder}, 3, "[ERROR] Can't open the disc image"},
      {"truncated BIN", {truncated.string(), "--to", folder}, 3, "past the end of the data"},
      {"no parent folder",
       {cue, "--to", folder + "/absent/deeper"},
       3,
       "[ERROR] Can't make the folder " + folder + "/absent/deeper: there is no folder " + folder +
           "/absent to make it in"},
      {"a file for a folder", {cue, "--to", (images / "missing.cue").string()}, 3, "[ERROR] No folder at"},
      {"writes that fail", {cue, "--to", folder}, 3, "[ERROR] Track 2: Can't write", CliLimits{100000}},
      {"no folder given", {cue}, 64, "rip IMAGE..."},
      {"a name without the track", {cue, "--to", folder, "--name", "{image}.mpg"}, 64, "has no {NN}"},
      {"an unknown field", {cue, "--to", folder, "--name", "{disc}-{NN}.mpg"}, 64, "\"{disc}\" is not a field"},
      {"a folder in the name", {cue, "--to", folder, "--name", "a/{NN}.mpg"}, 64, "names a folder"},
      {"an unknown option", {cue, "--to", folder, "--fast"}, 64, "--fast: not an option of rip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    // Made afresh for each case, so whatever is found afterwards was left by that case's run.
    fs::create_directories(out_);
    const CliResult result = Rip(c.args, c.limits);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // Both streams are searched, so a case needn't say which one carries its message.
    EXPECT_NE((result.out + result.err).find(c.message_part), std::string::npos) << result.out << result.err;
    for (const std::string& name : FolderFiles(out_)) {
      // Only a report that lists no track and says the rip is not complete may stay.
      ASSERT_EQ(name, "disc.report.json");
      const std::string report = ReadWholeFile(Out(name));
      EXPECT_NE(report.find("\"complete\": false"), std::string::npos) << report;
      EXPECT_EQ(report.find("{\"track\""), std::string::npos) << report;
    }
  }
}

}  // namespace
}  // namespace splicery::disc
