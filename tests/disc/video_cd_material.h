// Video CD images made once per test run: short NTSC Video CD streams from
// ffmpeg, authored by vcdimager into CUE/BIN images of one to three tracks,
// and each image's DAT files as a copy from the mounted disc gives them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace splicery::disc {

// A DAT file's layout: its RIFF header, then raw sectors, each with the
// error-detection code of its Form 2 user data at the end.
inline constexpr std::int64_t kDatHeaderSize = 44;
inline constexpr std::int64_t kDatSectorSize = 2352;
inline constexpr std::int64_t kForm2EdcOffset = 2348;

struct VideoCdImage {
  std::string name;  // a test-name suffix
  std::string type;  // vcdimager's --type
  int tracks;
};

const std::vector<VideoCdImage>& VideoCdImages();

// Why no images can be made here; empty when they can.
std::string MaterialUnavailableReason();

// The folder of the image's CUE, BIN and MPEGAV/AVSEQnn.DAT files, made on first use.
std::filesystem::path ImageFolder(const VideoCdImage& image);
std::filesystem::path CuePath(const VideoCdImage& image);
std::filesystem::path BinPath(const VideoCdImage& image);
// The DAT file of MPEG track `track` (2 for AVSEQ01.DAT).
std::filesystem::path DatPath(const VideoCdImage& image, int track);
// The MPEG file vcdimager authored track `track` of every image from.
std::filesystem::path AuthoredStream(int track);

// The image's BIN copied into `folder` as `bin_name`, cut to `bin_size`
// bytes when given, with a CUE sheet beside it named as the BIN is, that
// names it: a copy a test may damage or aim a target at.
std::filesystem::path ImageCopy(const VideoCdImage& image, const std::filesystem::path& folder,
                                const std::string& bin_name, std::int64_t bin_size = -1);

// The same disc written by vcdxbuild as a TOC file with a data file for each
// track and pregap, in its own folder; empty when vcdxgen or vcdxbuild is missing.
std::filesystem::path TocImagePath();

// A one-track Video CD 2.0 of four seconds with entry points at about 1.5 and
// 3 seconds beside the track's start and the album name "SUMMER_TRIP", as a
// CUE sheet and BIN file with MPEGAV/AVSEQ01.DAT beside them; empty when
// vcdxgen or vcdxbuild is missing.
std::filesystem::path ChapteredImagePath();

// A fresh folder for one test's own files, inside the run's material folder.
std::filesystem::path ScratchFolder(const std::string& name);

std::string ImageName(const VideoCdImage& image);
void PrintTo(const VideoCdImage& image, std::ostream* out);

}  // namespace splicery::disc
