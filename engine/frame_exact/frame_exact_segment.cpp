/*
 * Encodes a join segment's runs up front and hands the part a refit that lays them in later. The
 * refit's calls build on each other: PrepareCut sets the layout, Filler makes the run filler from
 * it, and WriteOwnPacks uses that filler.
 */
#include "frame_exact/frame_exact_segment.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frame_exact/prepared_cut.h"

namespace splicery {

namespace {

class FrameExactRefit : public PartRefit {
 public:
  explicit FrameExactRefit(PreparedCut prepared) : prepared_(std::move(prepared)) {}

  void PrepareCut(CutInputs& cut) override {
    TakeFrameExactRanges(prepared_, cut);
    layout_ = PlaceRuns(prepared_, cut);
  }
  CopiedPackHook& Filler(const CutInputs& cut, const Survey& survey) override {
    // The reference returned is to this member, so another call to Filler replaces what it names.
    filler_.emplace(MakeRunFiller(prepared_, layout_, cut, survey));
    return *filler_;
  }
  void WriteOwnPacks(const CutInputs& cut, const Survey& survey, CopiedPackHook& after, PackSink& output) override {
    // The qualifier is needed because the member of the same name hides the free function.
    if (filler_) splicery::WriteOwnPacks(*filler_, survey, cut.index.video_stream_code, output, &after);
  }
  std::string Summary() const override { return RunsText(prepared_.plan); }

 private:
  PreparedCut prepared_;
  FillLayout layout_;
  std::optional<RunFiller> filler_;
};

}  // namespace

bool MakeFrameExact(JoinPart& part, std::optional<double> start_fullness, ReencodeFunction reencode, EngineHost& host) {
  // A fullness of 0.95 is lowered to 0.9, 0.6 is kept, and none given means 0.9.
  std::optional<PreparedCut> prepared = PrepareFrameExact(
      *part.source, part.geometry, *part.index, PlanFrameExact(*part.index, part.first_asked, part.plan.last_picture),
      reencode, host, std::min(start_fullness.value_or(kStartFullness), kStartFullness));
  if (!prepared) return false;
  part.end_fullness = prepared->runs.end_fullness;
  part.plan = prepared->part.plan;
  part.leading_pictures = prepared->part.skip;
  part.first_shown = prepared->plan.start;
  part.last_shown = prepared->plan.end;
  part.shown_pictures = prepared->plan.end - prepared->plan.start + 1;
  // Moves the prepared cut away, so the fields read from it above must come first.
  part.refit = std::make_shared<FrameExactRefit>(std::move(*prepared));
  return true;
}

}  // namespace splicery
