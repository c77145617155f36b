// Writes the fuzzers' seeds: tiny streams and DAT files built byte by byte,
// and the heads of the real Video CD material when it has been generated.
//
// Usage: fuzz_seed_writer SEED_FOLDER [MATERIAL_FOLDER...]
// Seeds for the analysis go to SEED_FOLDER/analysis, seeds for the write
// (frame texts in front of the source) to SEED_FOLDER/write.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "stream_fixture.h"
#include "write_input.h"

namespace {

using namespace splicery;
using namespace splicery::fixture;
namespace fs = std::filesystem;

// A low mux rate makes a small file last many frames.
constexpr int kSeedMuxRate = 100;
// Inputs are kept below the fuzzers' -max_len; the head of a source is what the analysis reads.
constexpr std::size_t kMaterialHeadSize = 120000;

struct Seed {
  std::string name;
  Bytes source;
};

// Pack header | system header | video packet: sequence header, GOP, I picture.
Bytes HeadPack(std::size_t size, int mux_rate, const Bytes& system_header = SystemHeader()) {
  const Bytes video = SequenceHeader() + GroupOfPicturesHeader() + PictureHeader(PictureType::Intra) + Filler(300);
  return Pack(system_header + VideoPacket(video), size, mux_rate);
}

// The packs of a plain stream as the user data of consecutive sectors.
Bytes AsDat(const Bytes& plain, int leading_empty_sectors) {
  std::vector<Bytes> sectors(static_cast<std::size_t>(leading_empty_sectors), Bytes(kSectorUserDataSize, 0x00));
  for (std::size_t at = 0; at < plain.size(); at += kSectorUserDataSize) {
    const std::size_t end = std::min(plain.size(), at + kSectorUserDataSize);
    sectors.emplace_back(plain.begin() + static_cast<std::ptrdiff_t>(at),
                         plain.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return DatFile(sectors);
}

std::vector<Seed> FixtureSeeds() {
  const Bytes vcd = HeadPack(2324, kSeedMuxRate) + MixedPacks(16, 2324, kSeedMuxRate);
  // The first video packet with its GOP header in its last six data bytes.
  const Bytes gop = GroupOfPicturesHeader();
  const Bytes late_gop_video = SequenceHeader() + Filler(200) + Bytes(gop.begin(), gop.begin() + 6);
  return {
      {"plain-vcd", vcd},
      {"plain-2048", HeadPack(2048, 3528) + MixedPacks(16, 2048, 3528)},
      {"dat", AsDat(vcd, 2)},
      {"no-system-header", Pack(VideoPacket(SequenceHeader() + GroupOfPicturesHeader()), 2324, kSeedMuxRate) +
                               MixedPacks(16, 2324, kSeedMuxRate)},
      {"system-header-then-audio",
       Pack(SystemHeader() + AudioPacket(Filler(100)) + VideoPacket(SequenceHeader()), 2324, kSeedMuxRate) +
           MixedPacks(16, 2324, kSeedMuxRate)},
      {"sequence-before-pack", SequenceHeader() + Filler(100) + vcd},
      {"long-system-header", HeadPack(8000, kSeedMuxRate, SystemHeader(5000)) + MixedPacks(16, 2324, kSeedMuxRate)},
      {"late-gop",
       Pack(SystemHeader() + VideoPacket(late_gop_video), 2324, kSeedMuxRate) + MixedPacks(16, 2324, kSeedMuxRate)},
      {"mux-rate-zero", HeadPack(2324, 0) + MixedPacks(4, 2324, 0)},
  };
}

// Frame ranges for the write: whole, a cut, from the first frame, an end
// before the start, and texts in hexadecimal and below zero.
const std::vector<std::pair<std::string, std::string>> kFrameTexts = {
    {"0", "99999"}, {"3", "40"}, {"1", "2"}, {"20", "5"}, {"$10", "-1"}};

bool IsMaterial(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".mpg" || extension == ".dat";
}

std::vector<Seed> MaterialSeeds(const fs::path& folder) {
  std::vector<Seed> seeds;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return seeds;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file() || !IsMaterial(entry.path())) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes head(kMaterialHeadSize);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    seeds.push_back({"material-" + entry.path().filename().string(), std::move(head)});
  }
  return seeds;
}

bool WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: %s SEED_FOLDER [MATERIAL_FOLDER...]\n", argv[0]);
    return 64;
  }
  const fs::path analysis_folder = fs::path(argv[1]) / "analysis";
  const fs::path write_folder = fs::path(argv[1]) / "write";
  fs::create_directories(analysis_folder);
  fs::create_directories(write_folder);

  std::vector<Seed> seeds = FixtureSeeds();
  const std::size_t fixture_count = seeds.size();
  for (int i = 2; i < argc; ++i) {
    std::vector<Seed> material = MaterialSeeds(argv[i]);
    std::move(material.begin(), material.end(), std::back_inserter(seeds));
  }

  bool written = true;
  for (const Seed& seed : seeds) {
    written &= WriteFile(analysis_folder / seed.name, seed.source);
    for (std::size_t i = 0; i < kFrameTexts.size(); ++i) {
      const auto& [start, end] = kFrameTexts[i];
      written &= WriteFile(write_folder / (seed.name + "-" + std::to_string(i)),
                           fuzz::JoinWriteInput(start, end, seed.source));
    }
  }
  std::printf("%zu fixture seeds, %zu from generated material\n", fixture_count, seeds.size() - fixture_count);
  return written ? 0 : 1;
}
