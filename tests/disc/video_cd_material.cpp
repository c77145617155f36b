/*
 * Makes Video CD test images with external tools and keeps them on disk for later runs. Stream
 * encodes short MPEG files, ImageFolder has them authored into a CUE/BIN pair and then extracts
 * the DAT files from the BIN, and the path functions go through ImageFolder, so asking for a path
 * makes what is absent. Made ties the steps together by running a command only when its result
 * does not exist. Nothing here locks the shared folder, so the Make test should finish before
 * other processes use it.
 */
#include "video_cd_material.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "external_tools.h"
#include "temp_file.h"
#include "whole_file.h"

namespace splicery::disc {

namespace {

using corpus::RunCommand;
using corpus::ToolAvailable;

// Kept in the material folder between runs, test processes and builds, made
// first by the disc.make test.
std::filesystem::path MaterialFolder() {
  const std::filesystem::path folder = SPLICERY_DISC_MATERIAL_DIR;
  std::filesystem::create_directories(folder);
  return folder;
}

// Each test process's own files.
const TempFolder& ProcessFolder() {
  static const TempFolder folder;
  return folder;
}

// Existence is the only test: a changed command does not refresh a result from an earlier run, so
// delete the material folder after editing one. A failing command is recorded as a test failure
// but does not stop the caller, which gets the path either way.
std::filesystem::path Made(const std::vector<std::string>& command, const std::filesystem::path& result) {
  if (!std::filesystem::exists(result)) {
    const corpus::CommandResult run = RunCommand(command);
    EXPECT_EQ(run.exit_status, 0) << command[0] << ": " << run.err;
  }
  return result;
}

// One second of its own tone for each track; longer streams after them.
std::filesystem::path Stream(int index, int seconds = 1) {
  // The length is part of the name so that streams of one index do not replace each other:
  // stream0.mpg for one second, stream0-4s.mpg for four.
  const std::string suffix = seconds == 1 ? "" : "-" + std::to_string(seconds) + "s";
  const std::filesystem::path path = MaterialFolder() / ("stream" + std::to_string(index) + suffix + ".mpg");
  if (std::filesystem::exists(path)) return path;
  // Written under another name first, so that a stopped run leaves no half stream behind.
  const std::filesystem::path part = path.string() + ".part.mpg";
  // Index 0 sounds at 440 Hz, index 1 at 550 and index 2 at 660, so the tracks can be told apart
  // by their audio.
  Made({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "testsrc2=size=352x240:rate=30000/1001", "-f", "lavfi", "-i",
        "sine=frequency=" + std::to_string(440 + 110 * index) + ":sample_rate=44100", "-t", std::to_string(seconds),
        "-target", "ntsc-vcd", part.string()},
       part);
  // Both names are in one folder, so the finished file appears under its final name in a single
  // step. Throws if ffmpeg left no file.
  std::filesystem::rename(part, path);
  return path;
}

std::vector<std::string> Streams(int count) {
  std::vector<std::string> streams;
  for (int index = 0; index < count; ++index) streams.push_back(Stream(index).string());
  return streams;
}

}  // namespace

// The name is also the image's folder name, so a renamed entry is made anew, while a changed type
// or track count under an old name finds the old files.
const std::vector<VideoCdImage>& VideoCdImages() {
  static const std::vector<VideoCdImage> images = {
      {"Vcd11OneTrack", "vcd11", 1},
      {"Vcd2TwoTracks", "vcd2", 2},
      {"Vcd11ThreeTracks", "vcd11", 3},
      {"Vcd2ThreeTracks", "vcd2", 3},
  };
  return images;
}

// Names the first missing tool. vcdxgen and vcdxbuild are left out because only two images need
// them, and their functions return an empty path without them.
std::string MaterialUnavailableReason() {
  for (const char* tool : {"ffmpeg", "vcdimager"}) {
    if (!ToolAvailable(tool)) return std::string(tool) + " is not installed";
  }
  return {};
}

std::filesystem::path ImageFolder(const VideoCdImage& image) {
  const std::filesystem::path folder = MaterialFolder() / image.name;
  // MPEGAV is made last, so its presence stands for the whole folder. With only the CUE sheet
  // there, Made skips the authoring and goes on to the extraction.
  if (std::filesystem::exists(folder / "MPEGAV")) return folder;
  std::filesystem::create_directories(folder);
  std::vector<std::string> command = {"vcdimager", "--type=" + image.type,
                                      "--cue-file=" + (folder / "disc.cue").string(),
                                      "--bin-file=" + (folder / "disc.bin").string()};
  for (const std::string& stream : Streams(image.tracks)) command.push_back(stream);
  Made(command, folder / "disc.cue");
  Made({SPLICERY_EXTRACT_VCD_DATS, (folder / "disc.bin").string(), (folder / "MPEGAV").string()}, folder / "MPEGAV");
  return folder;
}

std::filesystem::path CuePath(const VideoCdImage& image) { return ImageFolder(image) / "disc.cue"; }
std::filesystem::path BinPath(const VideoCdImage& image) { return ImageFolder(image) / "disc.bin"; }

std::filesystem::path DatPath(const VideoCdImage& image, int track) {
  // Track 1 of a Video CD holds the file system, so MPEG files count from track 2: track 2 gives
  // AVSEQ01.DAT, track 11 gives AVSEQ10.DAT.
  const int file = track - 1;
  return ImageFolder(image) / "MPEGAV" / ("AVSEQ" + std::string(file < 10 ? "0" : "") + std::to_string(file) + ".DAT");
}

// Track 2 was made from stream 0, so track must be at least 2. The four-second stream of the
// chaptered image is a different file.
std::filesystem::path AuthoredStream(int track) { return Stream(track - 2); }

std::filesystem::path ImageCopy(const VideoCdImage& image, const std::filesystem::path& folder,
                                const std::string& bin_name, std::int64_t bin_size) {
  std::vector<std::uint8_t> bin = TempFolder::Read(BinPath(image).string());
  // A negative size keeps the whole BIN; one larger than the BIN would pad it with zeros.
  if (bin_size >= 0) bin.resize(static_cast<std::size_t>(bin_size));
  std::ofstream(folder / bin_name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
  std::string cue = ReadWholeFile(CuePath(image));
  const std::size_t quote = cue.find('"');
  // Swaps the text between the first two quotation marks. In FILE "disc.bin" BINARY they are at 5
  // and 14, so 14 - 5 - 1 = 8 characters from position 6 are replaced. Later FILE lines would stay
  // as they are.
  cue.replace(quote + 1, cue.find('"', quote + 1) - quote - 1, bin_name);
  const std::filesystem::path cue_path = folder / (std::filesystem::path(bin_name).stem().string() + ".cue");
  std::ofstream(cue_path) << cue;
  return cue_path;
}

std::filesystem::path TocImagePath() {
  // An absent tool is not a failure here; callers have to test for the empty path.
  if (!ToolAvailable("vcdxgen") || !ToolAvailable("vcdxbuild")) return {};
  const std::filesystem::path folder = MaterialFolder() / "toc";
  std::filesystem::create_directories(folder);
  std::vector<std::string> generate = {"vcdxgen", "--type=vcd2", "--output-file=" + (folder / "disc.xml").string()};
  for (const std::string& stream : Streams(2)) generate.push_back(stream);
  Made(generate, folder / "disc.xml");
  // vcdxbuild writes its data files into the working folder; give it absolute names.
  Made({"vcdxbuild", "--cdrdao-file=" + (folder / "disc").string(), (folder / "disc.xml").string()},
       folder / "disc.toc");
  return folder / "disc.toc";
}

std::filesystem::path ChapteredImagePath() {
  if (!ToolAvailable("vcdxgen") || !ToolAvailable("vcdxbuild")) return {};
  const std::filesystem::path folder = MaterialFolder() / "chaptered";
  const std::filesystem::path cue = folder / "disc.cue";
  // MPEGAV is the last result here too. Returning now also skips the XML edit below, which expects
  // the item as vcdxgen wrote it.
  if (std::filesystem::exists(folder / "MPEGAV")) return cue;
  std::filesystem::create_directories(folder);
  const std::filesystem::path xml = folder / "disc.xml";
  Made({"vcdxgen", "--type=vcd2", "--nopbc", "--info-album-id=SUMMER_TRIP", "--output-file=" + xml.string(),
        Stream(0, 4).string()},
       xml);
  // vcdxgen writes no entry points of its own; the track's item takes two.
  std::string text = ReadWholeFile(xml);
  // The item closes itself in the generated XML; the replacement opens it, so that it can hold the
  // entry elements, and closes it with its own end tag.
  const std::string item_end = "id=\"sequence-00\"/>";
  const std::size_t at = text.find(item_end);
  EXPECT_NE(at, std::string::npos) << text;
  // EXPECT_NE only records the failure, and replace would throw for npos, so the function leaves
  // here.
  if (at == std::string::npos) return {};
  text.replace(at, item_end.size(),
               "id=\"sequence-00\"><default-entry id=\"entry-000\"/><entry id=\"entry-001\">1.5</entry>"
               "<entry id=\"entry-002\">3.0</entry></sequence-item>");
  // The temporary stream closes at the end of this statement, so the edited XML is complete on
  // disk before vcdxbuild reads it.
  std::ofstream(xml) << text;
  Made({"vcdxbuild", "--quiet", "--cue-file=" + cue.string(), "--bin-file=" + (folder / "disc.bin").string(),
        xml.string()},
       cue);
  Made({SPLICERY_EXTRACT_VCD_DATS, (folder / "disc.bin").string(), (folder / "MPEGAV").string()}, folder / "MPEGAV");
  return cue;
}

// Asking again for the same name empties the folder, so tests in one process need different names
// if they are to keep their files. Other processes have a different parent folder.
std::filesystem::path ScratchFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(ProcessFolder().Path(name));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(DiscMaterial, Make) {
  if (const std::string reason = MaterialUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  // DatPath does the making as a side effect. Track 2 is asked for because even the one-track
  // image has it.
  for (const VideoCdImage& image : VideoCdImages()) EXPECT_TRUE(std::filesystem::exists(DatPath(image, 2)));
  TocImagePath();
  ChapteredImagePath();
}

std::string ImageName(const VideoCdImage& image) { return image.name; }

// Lets GoogleTest print an image by its name in failure messages.
void PrintTo(const VideoCdImage& image, std::ostream* out) { *out << image.name; }

}  // namespace splicery::disc
