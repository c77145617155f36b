#include "faithful/intra_picture_locator.h"

#include <gtest/gtest.h>

#include "engine_run.h"
#include "vcd_packs.h"

namespace splicery {
namespace {

using fixture::AudioPack;
using fixture::Bytes;
using fixture::PictureType;
using fixture::VideoPack;

// Runs the locator from `from` over a source whose layout is set by hand:
// DAT sectors from offset 44, or plain.
struct Locator {
  EngineRun run;
  // `run` must stay declared before `reader`, whose initializer uses run.source: members are set
  // up in the order they are declared.
  std::unique_ptr<SourceReader> reader = SourceReader::Take(*run.source);
  SourceLayout layout;

  Locator(const Bytes& source, int is_dat) : run(source), layout(is_dat ? RawSectorLayout(44) : PlainLayout()) {}

  std::int32_t Find(std::int32_t from) { return FindIFrame(*reader, layout, run.host, from); }

  // Counts over the whole log of this host, so a Locator used for several searches could not tell
  // their warnings apart.
  int Warnings() const {
    return static_cast<int>(
        std::count(run.host.writing_log.begin(), run.host.writing_log.end(), "[WARN] Can't find I frame!?"));
  }
};

TEST(IntraPictureLocator, FindsTheFirstPlainPackStartingWithAnIntraPicture) {
  const Bytes p_then_i =
      fixture::Pack(fixture::VideoPacket(fixture::PictureHeader(PictureType::Predicted) + fixture::Filler(30) +
                                         fixture::PictureHeader(PictureType::Intra)),
                    fixture::kVcdPackSize);
  const struct {
    const char* name;
    Bytes source;
    std::int32_t from;
    std::int32_t found;
  } cases[] = {
      {"audio and P packs passed over",
       fixture::Joined({VideoPack(PictureType::Predicted), AudioPack(), VideoPack(PictureType::Intra), AudioPack()}), 0,
       2 * 2324},
      {"only the first picture of a pack counts",
       fixture::Joined({p_then_i, VideoPack(PictureType::Intra), AudioPack()}), 0, 2324},
      {"from inside a pack: the next pack",
       fixture::Joined({VideoPack(PictureType::Intra), VideoPack(PictureType::Intra), AudioPack()}), 100, 2324},
      {"a system header pack is never a candidate, however its header runs",
       fixture::Joined({fixture::HeadPack(12), VideoPack(PictureType::Intra), AudioPack()}), 0, 2324},
      // With one stream the system header holds 9 bytes; the first packet's
      // length must come from after it, not from the padding's FF FF.
      {"a Video CD system header of 9 bytes",
       fixture::Joined({fixture::HeadPack(9), VideoPack(PictureType::Intra), AudioPack()}), 0, 2324},
      {"no pack start code among the first 2996 offsets",
       fixture::Filler(4000) + fixture::Joined({VideoPack(PictureType::Intra), AudioPack()}), 0, 4000},
  };
  for (const auto& c : cases) {
    Locator locator(c.source, 0);
    EXPECT_EQ(locator.Find(c.from), c.found) << c.name;
    // For the case from offset 100 the fallback would also give 2324, so the warning count is what
    // tells a real find from it.
    EXPECT_EQ(locator.Warnings(), 0) << c.name;
  }
}

TEST(IntraPictureLocator, ReadsOversizedPacksInPiecesUpToTheirFirstPicture) {
  // pack header | video packet: `picture_offset` bytes, picture header, ... | padding to 6000
  const auto big_pack = [](std::size_t picture_offset, PictureType type = PictureType::Intra) {
    // The data starts at 18, after a 12-byte pack header and a 6-byte packet header. Offset 2977
    // thus puts the picture start code at 2995 and the coding type, five bytes on, at 3000, the
    // first byte past the first piece. Offset 2980 puts the start code at 2998 to 3001, across
    // that edge.
    return fixture::Pack(fixture::VideoPacket(fixture::Filler(picture_offset) + fixture::PictureHeader(type) +
                                              fixture::Filler(4500 - picture_offset)),
                         6000);
  };
  const struct {
    const char* name;
    Bytes source;
    std::int32_t found;
  } cases[] = {
      {"picture header within the first 3000 bytes", big_pack(1000) + VideoPack(PictureType::Predicted), 0},
      {"picture header beyond them", big_pack(3500) + VideoPack(PictureType::Predicted), 0},
      {"coding type just beyond the first piece", big_pack(2977) + VideoPack(PictureType::Predicted), 0},
      {"start code across the end of the first piece", big_pack(2980) + VideoPack(PictureType::Predicted), 0},
      {"a P picture beyond the first piece", big_pack(3500, PictureType::Predicted) + VideoPack(PictureType::Intra),
       6000},
  };
  for (const auto& c : cases) {
    Locator locator(c.source + AudioPack(), 0);
    EXPECT_EQ(locator.Find(0), c.found) << c.name;
  }
}

Bytes TwoPredictedPacks() { return VideoPack(PictureType::Predicted, 3000) + VideoPack(PictureType::Predicted, 3000); }

// The fallback is the first pack at or after `from`: a search from 10, inside the audio pack at 0,
// gives the pack at 2324. With no pack in the source the result is 0, where the search began.
TEST(IntraPictureLocator, FallsBackToTheFirstPackWithOneWarning) {
  const struct {
    const char* name;
    Bytes source;
    std::int32_t from;
    std::int32_t found;
  } cases[] = {
      {"no intra picture", fixture::Joined({AudioPack(), VideoPack(PictureType::Predicted), AudioPack()}), 10, 2324},
      {"no pack at all", fixture::Filler(7000), 0, 0},
      // Packs of 3000 bytes, so that the last block holds only the cut pack:
      // header fields beyond the end of the file make it no candidate.
      {"a truncated pack at the end", TwoPredictedPacks() + Bytes{0x00, 0x00, 0x01, 0xBA, 0x21, 0x00}, 0, 0},
      {"a video packet header cut by the end of the file",
       TwoPredictedPacks() + fixture::PackHeader() + Bytes{0x00, 0x00, 0x01, 0xE0, 0x01}, 0, 0},
  };
  for (const auto& c : cases) {
    Locator locator(c.source, 0);
    EXPECT_EQ(locator.Find(c.from), c.found) << c.name;
    EXPECT_EQ(locator.Warnings(), 1) << c.name;
  }
}

// Sector 2 lies at 44 + 2 * 2352 = 4748 and is found from itself too, so the starting sector is
// included. From sector 3, at 7100, just a P pack is left, and the search falls back to that
// sector with one warning.
TEST(IntraPictureLocator, StepsThroughTheSectorsOfADat) {
  // RIFF header | sector 0: P pack | sector 1: audio pack | sector 2: I pack | sector 3: P pack
  const Bytes dat = fixture::DatFile({VideoPack(PictureType::Predicted), AudioPack(), VideoPack(PictureType::Intra),
                                      VideoPack(PictureType::Predicted)});
  const std::int32_t sector = 2352;
  const struct {
    const char* name;
    std::int32_t from;
    std::int32_t found;
    int warnings;
  } cases[] = {
      {"from an earlier sector", 44, 44 + 2 * sector, 0},
      {"from the sector itself", 44 + 2 * sector, 44 + 2 * sector, 0},
      {"no later sector qualifies", 44 + 3 * sector, 44 + 3 * sector, 1},
  };
  for (const auto& c : cases) {
    Locator locator(dat, 1);
    EXPECT_EQ(locator.Find(c.from), c.found) << c.name;
    EXPECT_EQ(locator.Warnings(), c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace splicery
