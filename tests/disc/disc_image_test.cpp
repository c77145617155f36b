/*
 * Checks disc images from both ends: made Video CD images must list and read back exactly as the
 * DAT files of the same disc, and broken images must fail with a given error and message. The
 * parameterized tests open an image, turn a track into a byte source, and compare its reads or its
 * sector check with files on disk. The failure cases instead write a small CUE or TOC sheet and a
 * cut or blank BIN into a scratch folder before opening it. Tests that need the made images skip
 * themselves when that material is unavailable.
 */
#include "disc/disc_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <variant>

#include "disc/disc_track_source.h"
#include "disc/sector_check.h"
#include "temp_file.h"
#include "video_cd_material.h"
#include "whole_file.h"

namespace splicery::disc {
namespace {

// Shrinks the buffer to the count ReadAt returns, so a short read gives a shorter vector, not one
// padded with zeros that could pass for data.
std::vector<std::uint8_t> ReadAll(const ByteSource& source) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
  bytes.resize(source.ReadAt(0, bytes));
  return bytes;
}

// Throws the opening's own message when there is no image, which gtest reports as a failure of the
// running test. Callers can then use the result without checking it.
DiscImage OpenOrFail(const std::filesystem::path& path) {
  DiscImageOpening opened = DiscImage::Open(path.string());
  if (!opened.image) throw std::runtime_error(opened.message);
  return std::move(*opened.image);
}

// Open gives either a source or a string that says why not. The string becomes the exception's
// text, so a failing test shows the reason.
DiscTrackSource SourceOrFail(const DiscImage& image, int track) {
  auto opened = DiscTrackSource::Open(image, track);
  if (auto* why = std::get_if<std::string>(&opened)) throw std::runtime_error(*why);
  return std::get<DiscTrackSource>(std::move(opened));
}

class DiscImageTest : public ::testing::TestWithParam<VideoCdImage> {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the bodies can open the made
  // images without asking again.
  void SetUp() override {
    if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  }
};

TEST_P(DiscImageTest, ListsEachMpegTrackWithItsFileAndEntryPoint) {
  const VideoCdImage& made = GetParam();
  const DiscImage image = OpenOrFail(CuePath(made));
  ASSERT_EQ(image.Tracks().size(), static_cast<std::size_t>(made.tracks));
  for (int index = 0; index < made.tracks; ++index) {
    const DiscTrack& track = image.Tracks()[index];
    SCOPED_TRACE(track.number);
    // MPEG tracks start at number 2, after the data track, so index 0 is track 2 and index 1 is
    // track 3.
    EXPECT_EQ(track.number, index + 2);
    EXPECT_EQ(track.file_name, DatPath(made, track.number).filename().string());
    const auto dat_size = static_cast<std::int64_t>(std::filesystem::file_size(DatPath(made, track.number)));
    // A DAT file is a RIFF header followed by whole raw sectors, so its size without the header
    // gives the sector count the image should report.
    EXPECT_EQ(track.file_sectors, (dat_size - kRiffCdxaHeaderSize) / kRawSectorSize);
    EXPECT_GE(track.track_sectors, track.file_sectors);
    // vcdimager gives each track one entry point, at the start of its stream.
    ASSERT_EQ(track.entry_sectors.size(), 1u);
    // Entry sectors count from the same origin as file_first_sector, not from the track's file, so
    // the range is [first, first + count).
    EXPECT_GE(track.entry_sectors[0], track.file_first_sector);
    EXPECT_LT(track.entry_sectors[0], track.file_first_sector + track.file_sectors);
    EXPECT_TRUE(track.readable);
  }
}

TEST_P(DiscImageTest, TrackReadsAsTheDatFileOfItsDisc) {
  const VideoCdImage& made = GetParam();
  const DiscImage image = OpenOrFail(CuePath(made));
  for (const DiscTrack& track : image.Tracks()) {
    SCOPED_TRACE(track.number);
    const std::vector<std::uint8_t> dat = TempFolder::Read(DatPath(made, track.number));
    const DiscTrackSource source = SourceOrFail(image, track.number);
    ASSERT_EQ(source.Size(), static_cast<std::int64_t>(dat.size()));
    EXPECT_TRUE(ReadAll(source) == dat);

    // Reads that start in the header, inside a sector or near the end, and run past it.
    const std::int64_t size = source.Size();
    // With a 44-byte header, {40, 10} takes 4 header bytes and 6 of sector 0. {44 + 2350, 5000}
    // takes the last 2 bytes of sector 0, all of sectors 1 and 2, and 294 bytes of sector 3. The
    // fourth read covers 70 whole sectors and one byte more.
    const std::vector<std::pair<std::int64_t, std::size_t>> reads = {
        {0, 10}, {40, 10}, {44 + 2350, 5000}, {44 + 2352 * 3, 2352 * 70 + 1}, {size - 3, 10}, {size, 1}, {-1, 4}};
    for (const auto& [offset, length] : reads) {
      SCOPED_TRACE(offset);
      // The filler makes bytes that ReadAt counts but doesn't write show up as a mismatch, unless
      // the DAT happens to hold 0xAA there.
      std::vector<std::uint8_t> got(length, 0xAA);
      got.resize(source.ReadAt(offset, got));
      // At size - 3 with length 10 this gives 3, and at size it gives 0. A negative offset needs
      // its own branch: for -1 the clamp would see size + 1 and allow all 4 bytes, but nothing may
      // be read there.
      const std::size_t expected_length =
          offset < 0 ? 0 : static_cast<std::size_t>(std::clamp<std::int64_t>(size - offset, 0, length));
      ASSERT_EQ(got.size(), expected_length);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), dat.begin() + std::max<std::int64_t>(offset, 0)));
    }
  }
}

TEST_P(DiscImageTest, IntactTrackHasNoDamagedSectors) {
  const VideoCdImage& made = GetParam();
  const DiscImage image = OpenOrFail(CuePath(made));
  const DiscTrack& last = image.Tracks().back();
  const SectorHealth health = CheckSectorHealth(SourceOrFail(image, last.number));
  EXPECT_TRUE(health.damaged.empty());
  // An empty damage list proves little if the check stopped early, so the total must cover the
  // whole file and no read may have failed.
  EXPECT_EQ(health.total_sectors, last.file_sectors);
  EXPECT_FALSE(health.read_failed);
}

INSTANTIATE_TEST_SUITE_P(Images, DiscImageTest, ::testing::ValuesIn(VideoCdImages()),
                         [](const auto& info) { return ImageName(info.param); });

// Picked by its place in the list. The sector numbers in the cases below belong to this disc, so
// reordering the list would break them.
const VideoCdImage& TwoTrackImage() { return VideoCdImages()[1]; }

// libcdio 2.1 reads a TOC image's tracks only from its first data file; the
// tracks of vcdxbuild's TOC, with a file for each track and pregap, are
// listed, and each one either reads as its DAT file or is refused by name.
TEST(DiscImageTocTest, ListsTheSameTracksAsTheCueSheetOfTheSameDisc) {
  if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const std::filesystem::path toc = TocImagePath();
  if (toc.empty()) GTEST_SKIP() << "vcdxgen or vcdxbuild is not installed";
  const DiscImage from_toc = OpenOrFail(toc);
  const DiscImage from_cue = OpenOrFail(CuePath(TwoTrackImage()));
  ASSERT_EQ(from_toc.Tracks().size(), from_cue.Tracks().size());
  for (std::size_t i = 0; i < from_cue.Tracks().size(); ++i) {
    const DiscTrack& listed = from_toc.Tracks()[i];
    const DiscTrack& expected = from_cue.Tracks()[i];
    SCOPED_TRACE(expected.number);
    EXPECT_EQ(listed.number, expected.number);
    EXPECT_EQ(listed.file_name, expected.file_name);
    EXPECT_EQ(listed.file_sectors, expected.file_sectors);
    EXPECT_EQ(listed.entry_sectors, expected.entry_sectors);
    const auto source = DiscTrackSource::Open(from_toc, listed.number);
    if (const auto* why = std::get_if<std::string>(&source)) {
      EXPECT_NE(why->find(listed.file_name), std::string::npos) << *why;
    } else {
      EXPECT_TRUE(CheckSectorHealth(std::get<DiscTrackSource>(source)).damaged.empty());
    }
  }
}

TEST(DiscTrackSourceTest, RefusesATrackTheDiscDoesNotHave) {
  if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const DiscImage image = OpenOrFail(CuePath(TwoTrackImage()));
  // This disc's MPEG tracks are 2 and 3: 1 is its data track and 4 is just past the end.
  for (const int track : {0, 1, 4, 99}) {
    const auto source = DiscTrackSource::Open(image, track);
    ASSERT_TRUE(std::holds_alternative<std::string>(source)) << track;
    EXPECT_NE(std::get<std::string>(source).find("no MPEG track " + std::to_string(track)), std::string::npos);
  }
}

// The two-track disc's CUE sheet, pointing at "disc.bin" beside it, with `edit` applied.
std::string CueText(const std::function<std::string(std::string)>& edit) {
  std::string text = ReadWholeFile(CuePath(TwoTrackImage()));
  // vcdimager names the BIN as it was given, here with its whole path.
  const std::size_t name = text.find('"') + 1;
  // Replaces only what is between the first pair of quotes, which is the FILE line's name. The
  // edit runs afterwards, so it sees the sheet with "disc.bin" in it.
  text.replace(name, text.find('"', name) - name, "disc.bin");
  return edit(text);
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// image is opened.
void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// A count below the BIN's size cuts it there. Passing the BIN's own size copies it whole.
void WriteBinPrefix(const std::filesystem::path& path, std::int64_t bytes) {
  std::vector<std::uint8_t> bin = TempFolder::Read(BinPath(TwoTrackImage()));
  bin.resize(static_cast<std::size_t>(bytes));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bin.data()), bytes);
}

struct BadImageCase {
  // Names both the test and its scratch folder, so it must be unique and made of characters gtest
  // accepts in a test name.
  std::string name;
  // Writes the image (and maybe disc.bin) into the folder.
  std::function<void(const std::filesystem::path&)> write;
  DiscImageError error;
  std::string message_part;
  std::string image = "disc.cue";
};

std::string Same(std::string text) { return text; }

// If the sheet lacks this exact track line, find gives npos and replace throws, so a case can't
// run on an unchanged sheet.
std::string ReplaceTrack2Mode(std::string text, const std::string& mode) {
  const std::string track2 = "TRACK 02 MODE2/2352";
  return text.replace(text.find(track2), track2.size(), "TRACK 02 " + mode);
}

// Building the list only stores the writers. They run inside the test body, after the skip check,
// so listing the cases reads no made image.
const std::vector<BadImageCase>& BadImageCases() {
  static const std::vector<BadImageCase> cases = {
      {"MissingBin", [](const auto& folder) { WriteText(folder / "disc.cue", CueText(Same)); },
       DiscImageError::Unopenable, "disc.bin"},
      {"MissingImage", [](const auto&) {}, DiscImageError::Unopenable, "No disc image"},
      // The two-track disc: track 3 starts at sector 760 and its file ends at 920.
      {"BinEndsInsideTheLastFile",
       [](const auto& folder) {
         WriteText(folder / "disc.cue", CueText(Same));
         // Ends 100 bytes into sector 900, between track 3's start at 760 and its file's end at
         // 920, so the track is found but its file is cut.
         WriteBinPrefix(folder / "disc.bin", 900 * 2352 + 100);
       },
       DiscImageError::Truncated, "AVSEQ02.DAT"},
      {"BinEndsBeforeTheLastTrack",
       [](const auto& folder) {
         WriteText(folder / "disc.cue", CueText(Same));
         // Sector 600 comes before track 3 starts at all, so the message names the track and not a
         // file.
         WriteBinPrefix(folder / "disc.bin", 600 * 2352);
       },
       DiscImageError::Truncated, "track 3"},
      {"AudioTrack",
       [](const auto& folder) {
         WriteText(folder / "disc.cue", CueText([](std::string text) { return ReplaceTrack2Mode(text, "AUDIO"); }));
         // The BIN is copied whole, so the track's mode in the sheet is the one thing that differs
         // from a good image.
         WriteBinPrefix(folder / "disc.bin", std::filesystem::file_size(BinPath(TwoTrackImage())));
       },
       DiscImageError::NotMode2, "Track 2"},
      {"Mode1Track",
       [](const auto& folder) {
         WriteText(folder / "disc.cue",
                   CueText([](std::string text) { return ReplaceTrack2Mode(text, "MODE1/2352"); }));
         WriteBinPrefix(folder / "disc.bin", std::filesystem::file_size(BinPath(TwoTrackImage())));
       },
       DiscImageError::NotMode2, "Mode 1"},
      // Mode 2 sectors of zeros: no ISO 9660 volume, no Video CD information.
      {"BlankMode2Image",
       [](const auto& folder) {
         WriteText(folder / "disc.cue", CueText(Same));
         // 1100 sectors is more than the disc's 1070, so the image isn't refused for its length.
         std::ofstream(folder / "disc.bin", std::ios::binary) << std::string(1100 * 2352, '\0');
       },
       DiscImageError::NotVideoCd, "not a Video CD"},
      {"OnlyTheDataTrack",
       [](const auto& folder) {
         WriteText(folder / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
         WriteBinPrefix(folder / "disc.bin", 450 * 2352);
       },
       DiscImageError::NotVideoCd, "no MPEG track"},
      // The two-track disc in one data file: tracks at 0, 300 and 610 sectors
      // of 1070, each after the 150-sector pregap of the one before.
      {"TocWithOneDataFile",
       [](const auto& folder) {
         // The offsets are bytes: 705600 / 2352 = 300 and 1434720 / 2352 = 610. The lengths agree,
         // at 75 sectors a second: 00:04:10 is 310 sectors, from 300 to 610, and 00:06:10 is 460,
         // from 610 to 1070. START 00:02:00 is the 150-sector pregap.
         WriteText(folder / "disc.toc",
                   "CD_ROM_XA\n"
                   "TRACK MODE2_RAW\nDATAFILE \"disc.bin\" 00:04:00\n"
                   "TRACK MODE2_RAW\nDATAFILE \"disc.bin\" #705600 00:04:10\nSTART 00:02:00\n"
                   "TRACK MODE2_RAW\nDATAFILE \"disc.bin\" #1434720 00:06:10\nSTART 00:02:00\n");
         WriteBinPrefix(folder / "disc.bin", std::filesystem::file_size(BinPath(TwoTrackImage())));
       },
       DiscImageError::NotVideoCd, "a CUE sheet for that file can be read", "disc.toc"},
  };
  return cases;
}

// gtest finds this by argument lookup and prints the case's name for a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const BadImageCase& c, std::ostream* out) { *out << c.name; }

class BadImageTest : public ::testing::TestWithParam<BadImageCase> {};

TEST_P(BadImageTest, GivesAClearError) {
  if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const std::filesystem::path folder = ScratchFolder(GetParam().name);
  // Must come before Open: the folder has no image until the case writes one, and MissingImage
  // relies on that by writing nothing.
  GetParam().write(folder);
  const DiscImageOpening opened = DiscImage::Open((folder / GetParam().image).string());
  EXPECT_FALSE(opened.image);
  EXPECT_EQ(opened.error, GetParam().error);
  EXPECT_NE(opened.message.find(GetParam().message_part), std::string::npos) << opened.message;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadImageTest, ::testing::ValuesIn(BadImageCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SectorsAsTimeTest, CountsSeventyFiveSectorsToTheSecond) {
  EXPECT_EQ(SectorsAsTime(0), "0:00.00");
  EXPECT_EQ(SectorsAsTime(74), "0:00.74");
  // 160 is 2 * 75 + 10, so 2 seconds and 10 sectors. The part after the point counts sectors, not
  // hundredths, and so runs from 00 to 74.
  EXPECT_EQ(SectorsAsTime(160), "0:02.10");
  EXPECT_EQ(SectorsAsTime(75 * 61 + 1), "1:01.01");
}

}  // namespace
}  // namespace splicery::disc
