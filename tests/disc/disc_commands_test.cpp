// splicery-cli tracks and check, run as a child process on the made images.
#include <gtest/gtest.h>

#include <fstream>

#include "../cli/cli_process.h"
#include "temp_file.h"
#include "video_cd_material.h"

namespace splicery::disc {
namespace {

// Each test gets its own fixture object and so its own folder_, which keeps files written by one
// test out of the next.
class DiscCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can use the images
    // without asking again.
    if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  // The tests below use tracks 2 to 4 of this image, so the third entry of VideoCdImages must keep
  // three MPEG tracks.
  const VideoCdImage& ThreeTracks() const { return VideoCdImages()[2]; }
  TempFolder folder_;
};

TEST_F(DiscCommandsTest, TracksListsEachTrackWithItsFileLengthAndEntryCount) {
  const CliResult result = RunCli({"tracks", CuePath(ThreeTracks()).string()}, folder_);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  for (int track = 2; track <= 4; ++track) {
    // The expected count comes from the DAT file's length, not from the command: the header is
    // taken off and the rest divided by the sector size.
    const auto sectors = (std::filesystem::file_size(DatPath(ThreeTracks(), track)) - kDatHeaderSize) / kDatSectorSize;
    const std::string& line = lines[track - 2];
    // rfind with position 0 returns 0 only if the line starts with this text. The text breaks off
    // inside the playing time, so the exact length is left open.
    EXPECT_EQ(line.rfind("Track " + std::to_string(track) + ": " + DatPath(ThreeTracks(), track).filename().string() +
                             ", " + std::to_string(sectors) + " sectors (0:0",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find("), 1 entry points at "), std::string::npos) << line;
  }
}

TEST_F(DiscCommandsTest, TracksOfABadImageFails) {
  const std::string cue = folder_.Path("lone.cue");
  // The cue sheet itself is well formed, but no missing.bin is ever written, so the failure comes
  // from opening the data file.
  std::ofstream(cue) << "FILE \"missing.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
  const CliResult result = RunCli({"tracks", cue}, folder_);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("[ERROR] Can't open the disc image"), std::string::npos) << result.err;
}

// Sectors of the DAT whose stored EDC is not zero, so damage to their data shows.
std::vector<std::size_t> SectorsWithEdc(const std::vector<std::uint8_t>& dat) {
  std::vector<std::size_t> sectors;
  // The condition asks for the end of sector n to lie within the file, so a partial sector at the
  // end is not looked at.
  for (std::size_t n = 0; kDatHeaderSize + (n + 1) * kDatSectorSize <= dat.size(); ++n) {
    const std::uint8_t* edc = dat.data() + kDatHeaderSize + n * kDatSectorSize + kForm2EdcOffset;
    if (edc[0] | edc[1] | edc[2] | edc[3]) sectors.push_back(n);
  }
  return sectors;
}

TEST_F(DiscCommandsTest, CheckCountsTwoBrokenSyncsAndThreeEdcFailuresAsFive) {
  // The damage is done to a copy in memory that is written to folder_, so the shared material
  // stays as it was for other tests.
  std::vector<std::uint8_t> dat = TempFolder::Read(DatPath(ThreeTracks(), 3));
  const std::size_t total = (dat.size() - kDatHeaderSize) / kDatSectorSize;
  const std::vector<std::size_t> with_edc = SectorsWithEdc(dat);
  // Makes sure that index 29, the highest used below, exists.
  ASSERT_GE(with_edc.size(), 30u);
  const std::size_t edc_failures[] = {with_edc[10], with_edc[20], with_edc[29]};
  // Flipping a bit changes the byte whatever its value was, while storing a constant might leave
  // it as it is. These sectors have a stored EDC to disagree with.
  for (const std::size_t n : edc_failures) dat.at(kDatHeaderSize + n * kDatSectorSize + 1000) ^= 0x40;
  // A sync pattern is 00, ten times FF, then 00. Byte 6 is one of the FFs and byte 11 is the
  // closing 00, so each of these two writes breaks the pattern.
  dat.at(kDatHeaderSize + 3 * kDatSectorSize + 6) = 0x00;
  dat.at(kDatHeaderSize + (total - 2) * kDatSectorSize + 11) = 0xFF;
  const std::string path = folder_.Write("damaged.dat", dat);

  const CliResult result = RunCli({"check", path}, folder_);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  // Five damaged sectors, one line each, and the closing count. Sector numbers in with_edc rise
  // from 0 or more, so with_edc[10] is at least 10 and sector 3 is listed first.
  ASSERT_EQ(lines.size(), 6u) << result.out;
  // Each line goes on with the pictures the sector falls in (rip_test.cpp checks them).
  EXPECT_EQ(lines[0].rfind(
                "Sector 3 at offset " + std::to_string(kDatHeaderSize + 3 * kDatSectorSize) + ": sync pattern; ", 0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("Sector " + std::to_string(edc_failures[0]) + " at offset " +
                               std::to_string(kDatHeaderSize + edc_failures[0] * kDatSectorSize) + ": EDC; ",
                           0),
            0u)
      << lines[1];
  EXPECT_EQ(lines.back(), "5 damaged sectors of " + std::to_string(total));
}

TEST_F(DiscCommandsTest, CheckOfATrackMatchesCheckOfItsDatFile) {
  const CliResult of_track = RunCli({"check", CuePath(ThreeTracks()).string(), "--track", "4"}, folder_);
  const CliResult of_dat = RunCli({"check", DatPath(ThreeTracks(), 4).string()}, folder_);
  ASSERT_EQ(of_track.status, 0) << of_track.err;
  ASSERT_EQ(of_dat.status, 0) << of_dat.err;
  const auto sectors = (std::filesystem::file_size(DatPath(ThreeTracks(), 4)) - kDatHeaderSize) / kDatSectorSize;
  // Pins the DAT's result to a fixed text first; comparing only the two outputs would also pass if
  // both were wrong in the same way.
  EXPECT_EQ(of_dat.out, "0 damaged sectors of " + std::to_string(sectors) + "\n");
  EXPECT_EQ(of_track.out, of_dat.out);
}

TEST_F(DiscCommandsTest, CheckRefusesAnImageWithoutTrackAndListsItsTracks) {
  const CliResult result = RunCli({"check", CuePath(ThreeTracks()).string()}, folder_);
  EXPECT_EQ(result.status, 64);
  // The track list is part of the refusal and goes to the error stream, so a script reading the
  // output gets nothing.
  EXPECT_TRUE(result.out.empty());
  for (const char* listed : {"--track N", "Track 2: AVSEQ01.DAT", "Track 3: AVSEQ02.DAT", "Track 4: AVSEQ03.DAT"}) {
    EXPECT_NE(result.err.find(listed), std::string::npos) << result.err;
  }
}

TEST_F(DiscCommandsTest, CheckRefusesWhatItCannotRead) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message_part;
  };
  // Status 64 stands for arguments the command can't use, and 3 for a source or track it can't
  // read. A track that is no number and a missing source both end in the usage text, which is why
  // they share a message part.
  const std::vector<Case> cases = {
      {{"check", DatPath(ThreeTracks(), 2).string(), "--track", "2"}, 64, "--track is for disc images"},
      {{"check", CuePath(ThreeTracks()).string(), "--track", "7"}, 3, "no MPEG track 7"},
      {{"check", folder_.Path("absent.dat")}, 3, "Error reading source file"},
      {{"check", CuePath(ThreeTracks()).string(), "--track", "two"}, 64, "check SOURCE"},
      {{"check"}, 64, "check SOURCE"},
  };
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.args, folder_);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << result.err;
  }
}

// A track read in place is its DAT file: the same analysis and the same
// conversion, on every image.
TEST_F(DiscCommandsTest, ConvertingATrackGivesTheConversionOfItsDatFile) {
  for (const VideoCdImage& image : VideoCdImages()) {
    // MPEG tracks are numbered from 2, so an image with three of them covers tracks 2, 3 and 4.
    for (int track = 2; track < 2 + image.tracks; ++track) {
      const std::string name = image.name + " track " + std::to_string(track);
      // Both target names are used again for each track, so every round overwrites the files of
      // the round before. The status checks end the test before an old file could be compared.
      const std::string of_track = folder_.Path("track.mpg");
      const std::string of_dat = folder_.Path("dat.mpg");
      const CliResult by_track =
          RunCli({"convert", CuePath(image).string(), of_track, "--track", std::to_string(track)}, folder_);
      const CliResult by_dat = RunCli({"convert", DatPath(image, track).string(), of_dat}, folder_);
      ASSERT_EQ(by_track.status, 0) << name << by_track.err;
      ASSERT_EQ(by_dat.status, 0) << name << by_dat.err;
      const std::vector<std::uint8_t> converted = TempFolder::Read(of_track);
      // Two missing or empty targets would also compare equal, so the comparison below needs this
      // check.
      EXPECT_FALSE(converted.empty()) << name;
      EXPECT_EQ(converted, TempFolder::Read(of_dat)) << name;
      std::string dat_log = by_dat.out;
      // The log names its target, the one place where the two runs should differ. Putting the
      // track's target in its place lets the rest be compared word for word. The log must contain
      // the path, or replace throws on npos.
      dat_log.replace(dat_log.find(of_dat), of_dat.size(), of_track);
      EXPECT_EQ(by_track.out, dat_log) << name;
    }
  }
}

TEST_F(DiscCommandsTest, AnImageSourceNeedsATrack) {
  const CliResult without_track = RunCli({"info", CuePath(ThreeTracks()).string()}, folder_);
  EXPECT_EQ(without_track.status, 64);
  EXPECT_NE(without_track.err.find("Track 3: AVSEQ02.DAT"), std::string::npos) << without_track.err;
}

// A command that reads an image is refused a target that is the image or its
// data file (the BIN file, which is what is read) before it writes anything.
// The arguments hold {cue}, {bin}, {list} and {folder}.
struct ImageTargetCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters and
  // digits.
  const char* name;
  std::vector<std::string> args;
  std::string target;  // as the error line names it
  const char* what;
};

// Fills in the marks, so "{cue}#2" becomes the path of disc02.cue followed by "#2". Other braces,
// such as rip's "{NN}", are left for the command.
std::string WithImagePaths(std::string text, const std::filesystem::path& folder) {
  for (const auto& [mark, path] : {std::pair<std::string, std::string>{"{cue}", (folder / "disc02.cue").string()},
                                   {"{bin}", (folder / "disc02.bin").string()},
                                   {"{list}", (folder / "cuts.txt").string()},
                                   {"{folder}", folder.string()}}) {
    // The search starts from the beginning after each replacement, so the folder's path must not
    // contain a mark itself, or the loop would not end.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.replace(at, mark.size(), path);
  }
  return text;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImageTargetCase. It shows a case by its name.
void PrintTo(const ImageTargetCase& refused, std::ostream* out) { *out << refused.name; }

class ImageTargetTest : public ::testing::TestWithParam<ImageTargetCase> {};

TEST_P(ImageTargetTest, IsRefusedBeforeAnythingIsWritten) {
  // This suite doesn't derive from DiscCommandsTest, so it has to check for the material itself.
  if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const ImageTargetCase& refused = GetParam();
  TempFolder folder;
  const std::filesystem::path images(folder.Path("images"));
  std::filesystem::create_directories(images);
  // The commands are pointed at a copy, so a refusal that fails to happen overwrites the copy and
  // not the images other tests read.
  ImageCopy(VideoCdImages()[2], images, "disc02.bin");
  std::ofstream(images / "cuts.txt") << "disc02.cue#2\t0\t10\n";
  // Both files are read before the run and compared after it: a right message alone would not show
  // that nothing was written.
  const std::vector<std::uint8_t> bin = TempFolder::Read((images / "disc02.bin").string());
  const std::vector<std::uint8_t> cue = TempFolder::Read((images / "disc02.cue").string());
  std::vector<std::string> args;
  for (const std::string& arg : refused.args) args.push_back(WithImagePaths(arg, images));

  const CliResult result = RunCli(args, folder);

  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  // The whole error text is compared, so any extra line, such as a progress note or second error,
  // fails the test.
  EXPECT_EQ(result.err, "[ERROR] The target " + WithImagePaths(refused.target, images) + " is " + refused.what +
                            " this command reads: choose another target\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(TempFolder::Read((images / "disc02.bin").string()), bin);
  EXPECT_EQ(TempFolder::Read((images / "disc02.cue").string()), cue);
}

const char* const kImageData = "the disc image data";

// Covers each way a target can be named: directly, after the sources of a join, through a cut
// list, and by a name pattern. In the rip cases "disc{NN}.bin" has to come out as disc02.bin,
// which is why the copied image bears that name.
INSTANTIATE_TEST_SUITE_P(
    Cli, ImageTargetTest,
    ::testing::Values(
        ImageTargetCase{"Convert", {"convert", "{cue}", "{bin}", "--track", "2"}, "{bin}", kImageData},
        ImageTargetCase{"ConvertOntoTheCue", {"convert", "{cue}", "{cue}", "--track", "3"}, "{cue}", "a source"},
        ImageTargetCase{"Cut", {"cut", "{cue}", "{bin}", "--track", "2", "--end", "10"}, "{bin}", kImageData},
        ImageTargetCase{"ExactCut", {"cut", "{cue}", "{bin}", "--track", "3", "--exact"}, "{bin}", kImageData},
        ImageTargetCase{
            "CutByRanges", {"cut", "{cue}", "{bin}", "--track", "2", "--keep", "0-10"}, "{bin}", kImageData},
        ImageTargetCase{"Join", {"join", "{bin}", "{cue}#2", "{cue}#4"}, "{bin}", kImageData},
        ImageTargetCase{"JoinByCutList", {"join", "{bin}", "--list", "{list}"}, "{bin}", kImageData},
        ImageTargetCase{"RipNamedAsTheData",
                        {"rip", "{cue}", "--to", "{folder}", "--name", "disc{NN}.bin"},
                        "{folder}/disc02.bin",
                        kImageData},
        ImageTargetCase{"RipNamedAsTheCue",
                        {"rip", "{cue}", "--to", "{folder}", "--name", "disc{NN}.cue"},
                        "{folder}/disc02.cue",
                        "a source"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splicery::disc
