// A long cut is surveyed at its two ends only. Surveyed so on real material
// (the ends forced close together), a cut, alone or as part of a joined
// stream, comes out byte for byte as when surveyed whole. And a joined cut
// that ends inside a pack the reader gives longer than the stream's packs
// still writes that pack at their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "bytes/file_handle.h"
#include "bytes/file_source.h"
#include "bytes/quiet_host.h"
#include "corpus_sources.h"
#include "exact/cut_inputs.h"
#include "exact/exact_cut_plan.h"
#include "exact/exact_lead_in.h"
#include "exact/pack_copy.h"
#include "exact/pack_survey.h"
#include "external_tools.h"
#include "faithful/facts_geometry.h"
#include "faithful/source_analysis.h"
#include "index/picture_index.h"
#include "output/target_output.h"
#include "temp_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;

struct Material {
  std::unique_ptr<ByteSource> source;
  StreamGeometry geometry;
  PictureIndex index;
};

Material Open(const fs::path& file) {
  QuietHost host;
  Material material{FileSource::Open(file.string()), {}, {}};
  SourceFacts facts;
  EXPECT_EQ(AnalyzeSource(material.source, facts, host), EngineStatus::Completed);
  material.geometry = GeometryOf(facts);
  material.index = BuildPictureIndex(*material.source, material.geometry);
  return material;
}

// How far past its first video byte the start of a cut is surveyed here: as
// far, for the corpus's material, as the audio that plays with it can lie.
constexpr std::int64_t kHeadBytes = 256 * 1024;

// The cut as written, surveyed whole or, with `ends_only`, from its start to
// kHeadBytes past its first video byte and from two groups before its end.
std::vector<std::uint8_t> Written(const Material& material, const ExactCutPlan& plan, bool ends_only, bool joined,
                                  const TempFolder& folder) {
  CutInputs cut = InputsOf(*material.source, material.geometry, material.index, plan);
  const AudioAlignment alignment{std::nullopt, {}, plan.last_picture};
  if (joined) cut.alignment = &alignment;
  if (ends_only) {
    const GopEntry* last_gop = material.index.GopOf(plan.last_picture);
    cut.tail_from = LogicalOffsetOf(material.geometry, (last_gop - 2)->pack_offset);
    cut.head_end = cut.video_start + kHeadBytes;
  }
  QuietHost host;
  const std::optional<Survey> survey = SurveyPacks(cut, host);
  EXPECT_TRUE(survey);
  EXPECT_EQ(survey->tail_from.has_value(), ends_only);
  const std::string path = folder.Path(ends_only ? "ends.mpg" : "whole.mpg");
  FileHandle target = FileHandle::Create(path);
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  output->Write(LeadInPacks(cut, *survey));
  EXPECT_TRUE(CopyCutPacks(cut, *survey, *output, host));
  output->Flush();
  target.Close();
  return TempFolder::Read(path);
}

// Equal bytes, or where they first differ.
void ExpectSameBytes(const std::vector<std::uint8_t>& ends, const std::vector<std::uint8_t>& whole) {
  const auto differ = std::mismatch(ends.begin(), ends.end(), whole.begin(), whole.end());
  EXPECT_TRUE(differ.first == ends.end() && differ.second == whole.end())
      << "sizes " << ends.size() << " and " << whole.size() << ", first difference at byte "
      << (differ.first - ends.begin());
}

class SurveyEnds : public ::testing::TestWithParam<std::tuple<const char*, bool>> {
 protected:
  void TearDown() override { KeepOutputFolderOnlyOnFailure(); }
};

TEST_P(SurveyEnds, WriteTheCutAsTheWholeSurveyDoes) {
  if (const std::string why = CorpusUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
  const auto [file, joined] = GetParam();
  const Material material = Open(PrivateCopy(CorpusPath({"", file, false})));
  const auto pictures = static_cast<std::uint32_t>(material.index.pictures.size());
  const TempFolder folder;
  for (const auto& [first, last] : {std::pair{pictures / 4, pictures * 3 / 4}, std::pair{0u, pictures - 1}}) {
    SCOPED_TRACE(std::to_string(first) + "-" + std::to_string(last));
    const auto planned = PlanExactCut(material.index, first, last);
    ASSERT_TRUE(std::holds_alternative<ExactCutPlan>(planned));
    const ExactCutPlan& plan = std::get<ExactCutPlan>(planned);
    ExpectSameBytes(Written(material, plan, true, joined, folder), Written(material, plan, false, joined, folder));
  }
}

INSTANTIATE_TEST_SUITE_P(Material, SurveyEnds,
                         ::testing::Combine(::testing::Values("MPEGAV/AVSEQ01.DAT", "bframes.mpg", "film.mpg",
                                                              "ntsc-vcd.mpg"),
                                            ::testing::Bool()));

// A plain copy of a track with its empty sectors and an end code after them,
// read with no stream end known: the last pack runs on over the zero bytes
// to the end code, and the cut of a joined stream ends after its last packet.
// The pack keeps the size of the others, what follows that packet padding.
TEST(CopyCutPacks, APackTheCopyEndsInsideKeepsTheStreamsPackSize) {
  if (const std::string why = CorpusUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
  const fs::path converted = CurrentTestOutputFolder() / "converted.mpg";
  const CommandResult convert = RunCommand(
      {CliPath().string(), "convert", CorpusPath({"", "MPEGAV/AVSEQ01.DAT", false}).string(), converted.string()});
  ASSERT_EQ(convert.exit_status, 0) << convert.err;
  Material material = Open(converted);
  material.index.stream_end.reset();
  const auto last = static_cast<std::uint32_t>(material.index.pictures.size() - 1);
  const auto planned = PlanExactCut(material.index, last - 20, last);
  ASSERT_TRUE(std::holds_alternative<ExactCutPlan>(planned));
  const TempFolder folder;
  const std::vector<std::uint8_t> written = Written(material, std::get<ExactCutPlan>(planned), false, true, folder);
  ASSERT_EQ(written.size() % 2324, 0u);
  const std::vector<std::uint8_t> pack_start = {0x00, 0x00, 0x01, 0xBA};
  for (std::size_t at = 0; at < written.size(); at += 2324) {
    ASSERT_TRUE(std::equal(pack_start.begin(), pack_start.end(), written.begin() + static_cast<std::ptrdiff_t>(at)))
        << "no pack at " << at;
  }
  KeepOutputFolderOnlyOnFailure();
}

}  // namespace
}  // namespace splicery::corpus
