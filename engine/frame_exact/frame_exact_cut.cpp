/*
 * Writes a frame-exact cut in two stages: the runs at its ends are planned and encoded first, then
 * the stream is written around them. The prepared cut yields the cut inputs, whose survey ends are
 * planned before WriteRuns places the runs and surveys the packs. Layout and survey together make
 * the filler, which goes along with the pack copy and is then handed to WriteOwnPacks. A user
 * break at any of these stages comes back as false.
 */
#include "frame_exact/frame_exact_cut.h"

#include <optional>
#include <string>

#include "exact/cut_inputs.h"
#include "exact/delayed_packs.h"
#include "exact/exact_cut.h"
#include "exact/exact_cut_error.h"
#include "exact/exact_lead_in.h"
#include "exact/fixed_size_packs.h"
#include "exact/pack_copy.h"
#include "exact/pack_survey.h"
#include "faithful/facts_geometry.h"
#include "frame_exact/prepared_cut.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"
#include "output/target_output.h"

namespace splicery {

namespace {

void LogCut(const FrameExactPlan& plan, PictureRate rate, EngineHost& host) {
  host.AppendLogLine(LogKind::Writing, "[INFO] Frame-exact cut: pictures " + IntegerText(plan.start) + "-" +
                                           IntegerText(plan.end) + " (" + MillisecondTimeText(plan.start, rate) + "-" +
                                           MillisecondTimeText(plan.end, rate) + "); " + RunsText(plan));
}

// The survey, the log line, the lead-in, the copy with the runs in it. False on a user break.
bool WriteRuns(PreparedCut& prepared, CutInputs& cut, TargetOutput& output, EngineHost& host) {
  const FillLayout layout = PlaceRuns(prepared, cut);
  const std::optional<Survey> survey = SurveyPacks(cut, host);
  // Stopped here, the cut has neither logged its line nor handed the output a pack.
  if (!survey) return false;
  LogCut(prepared.plan, cut.rate.value_or(PictureRate{0, 0}), host);
  RunFiller filler = MakeRunFiller(prepared, layout, cut, *survey);
  FixedSizePacks packs(output);
  const std::vector<std::vector<std::uint8_t>> lead_in = LeadInPackList(cut, *survey);
  for (const std::vector<std::uint8_t>& pack : lead_in) packs.Write(pack);
  // The lead-in went straight to `packs`; copied packs pass through this wrapper, whose delay is
  // worked out from that lead-in, so the list must exist first.
  DelayedPacks copied(packs, LeadInDelay(*survey, lead_in));
  if (!CopyCutPacks(cut, *survey, copied, host, &filler)) return false;
  // The filler's own packs follow the copy through the same delay, and must be written before
  // `packs` is closed.
  WriteOwnPacks(filler, *survey, cut.index.video_stream_code, copied);
  packs.Close();
  return true;
}

}  // namespace

EngineStatus WriteFrameExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                                const CutRequest& request, const PictureIndex* index, ReencodeFunction reencode,
                                EngineHost& host) {
  const RequestedPictures asked = RequestedPicturesOf(request);
  return WriteByIndex(source, target, facts, index, host, [&](const PictureIndex& indexed, TargetOutput& output) {
    const ExactCutPlan checked = PlanForPictures(indexed, asked.start, asked.end, host);
    const StreamGeometry geometry = GeometryOf(facts);
    std::optional<PreparedCut> prepared = PrepareFrameExact(
        *source, geometry, indexed, PlanFrameExact(indexed, asked.start, checked.last_picture), reencode, host);
    if (!prepared) return false;
    CutInputs cut = FrameExactInputs(*source, geometry, indexed, *prepared);
    PlanSurveyEnds(cut);
    try {
      return WriteRuns(*prepared, cut, output, host);
    } catch (const ExactCutError&) {
      // What was written still ends as a stream does; a target nothing reached stays empty.
      if (output.Written() > 0) output.Write(kEndCodeBytes);
      output.Flush();
      throw;
    }
  });
}

}  // namespace splicery
