/*
 * Checks which pictures a request names, plans the cut within the picture index and writes the
 * resulting packs. Both WriteExactCut forms lead to WriteByIndex, which opens the output, reads
 * the index if none was given and calls back with both. The callback plans, gathers the inputs and
 * runs the survey, the lead-in and the copy in that order, as each needs the one before. Requests
 * that cannot be met throw ExactCutError, while a user break travels back as false or an empty
 * result and ends in FinishWrite.
 */
#include "exact/exact_cut.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <variant>

#include "exact/cut_inputs.h"
#include "exact/delayed_packs.h"
#include "exact/exact_cut_plan.h"
#include "exact/exact_lead_in.h"
#include "exact/fixed_size_packs.h"
#include "exact/pack_copy.h"
#include "exact/pack_survey.h"
#include "faithful/facts_geometry.h"
#include "mpeg/frame_time_text.h"
#include "numbers/number_text.h"
#include "output/target_output.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

std::uint32_t PictureNumberOf(const std::string& text, const char* what) {
  // The number is read as signed so that a minus sign can be refused; as unsigned, -5 would turn
  // into picture 4294967291.
  const std::int32_t number = IntegerFromText(text);
  if (number < 0) throw ExactCutError(std::string("Exact cut: the ") + what + " picture " + text + " is negative");
  return static_cast<std::uint32_t>(number);
}

std::string PictureText(std::uint32_t number, std::optional<PictureRate> rate) {
  // An unknown rate is passed on as 0/0.
  return IntegerText(number) + " (" + MillisecondTimeText(number, rate.value_or(PictureRate{0, 0})) + ")";
}

// The display numbers a request names, the end one the largest there is when
// it names none.
struct ExactCutPictures {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

ExactCutPictures ExactCutPicturesOf(const CutRequest& request) {
  const RequestedPictures asked = RequestedPicturesOf(request);
  // The largest number stands for an open end. PlanWithin later lowers it to the last whole
  // picture.
  return {asked.start, asked.end.value_or(std::numeric_limits<std::uint32_t>::max())};
}

// The last picture a cut can end with: the one before a picture the file ends inside.
std::uint32_t LastWholePicture(const PictureIndex& index, const ExactCutPictures& asked, EngineHost& host) {
  // The index must hold a picture, or the subtraction would wrap around; PlanWithin checks that
  // first.
  const auto last_number = static_cast<std::uint32_t>(index.pictures.size() - 1);
  if (!index.cut_short_picture) return last_number;
  const std::uint32_t cut_short = *index.cut_short_picture;
  if (cut_short == 0) throw ExactCutError("Exact cut: the file ends inside its first picture");
  // The warning is only for a cut that starts before the broken picture and would reach it. A
  // start at or after it is refused by PlanWithin instead. With 100 pictures and picture 97 cut
  // short, the cut can end at 96 at the latest.
  if (asked.end >= cut_short && asked.start < cut_short) {
    host.AppendLogLine(LogKind::Writing, "[WARN] Picture " + IntegerText(cut_short) +
                                             " is cut short by the end of the file: the cut ends before it");
  }
  return std::min(last_number, cut_short - 1);
}

// The plan for the pictures asked for, within the index; the log says where it
// ends short. `end_named`: the request names its last picture.
ExactCutPlan PlanWithin(const PictureIndex& index, const ExactCutPictures& asked, bool end_named, EngineHost& host) {
  // This must come before the `size() - 1` below. The index's note serves as the reason here, but
  // is only a warning when there are pictures.
  if (index.pictures.empty()) throw ExactCutError("Exact cut: " + index.note);
  // One MPEG-2 sequence header anywhere in the index refuses the cut, even if it lies outside the
  // pictures asked for.
  if (std::any_of(index.sequence_headers.begin(), index.sequence_headers.end(),
                  [](const SequenceHeaderEntry& header) { return header.mpeg2; })) {
    throw ExactCutError("MPEG-2 video: exact cuts are for MPEG-1 video");
  }
  if (!index.note.empty()) host.AppendLogLine(LogKind::Writing, "[WARN] Picture index: " + index.note);
  const auto last_number = static_cast<std::uint32_t>(index.pictures.size() - 1);
  if (asked.start > last_number) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(asked.start) + " is past the last picture " +
                        IntegerText(last_number));
  }
  // Without a named end, asked.end is the largest number there is, and the log would warn about a
  // picture nobody asked for.
  if (end_named && asked.end > last_number) {
    host.AppendLogLine(LogKind::Writing, "[WARN] Picture " + IntegerText(asked.end) + " is past the last picture " +
                                             IntegerText(last_number) + ": the cut ends there");
  }
  const std::uint32_t last_whole = LastWholePicture(index, asked, host);
  // Differs from the check above when the file ends inside a picture: that picture is in the
  // index, but a cut cannot start with it.
  if (asked.start > last_whole) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(asked.start) +
                        " is past the last whole picture " + IntegerText(last_whole));
  }
  // Lowering the end first means the planner gets only whole pictures, with the start already
  // known to be no later than the end.
  const std::variant<ExactCutPlan, ExactCutRefusal> planned =
      PlanExactCut(index, asked.start, std::min(asked.end, last_whole));
  if (const auto* refusal = std::get_if<ExactCutRefusal>(&planned))
    throw ExactCutError("Exact cut: " + refusal->reason);
  return std::get<ExactCutPlan>(planned);
}

// The survey, the log line that names the cut, the lead-in and the copy. False on a user break.
bool WriteCutPacks(const CutInputs& cut, TargetOutput& output, EngineHost& host) {
  // Needed before anything is written, because the lead-in, its delay and the copy all use what
  // the survey found.
  const std::optional<Survey> survey = SurveyPacks(cut, host);
  if (!survey) return false;
  host.AppendLogLine(LogKind::Writing, "[INFO] Exact cut: from I picture " +
                                           PictureText(cut.plan.first_picture, cut.rate) + " to picture " +
                                           PictureText(cut.plan.last_picture, cut.rate));
  for (const std::uint8_t code : survey->other_video) {
    host.AppendLogLine(LogKind::Writing, "[INFO] Exact cut: video stream " + ByteHexText(code) +
                                             " left out; only the first video stream is kept");
  }
  FixedSizePacks packs(output);
  const std::vector<std::vector<std::uint8_t>> lead_in = LeadInPackList(cut, *survey);
  // The lead-in goes straight to `packs`, ahead of the copy and with its clock references as they
  // are. Only the copied packs pass through DelayedPacks.
  for (const std::vector<std::uint8_t>& pack : lead_in) packs.Write(pack);
  // The delay depends on the finished lead-in, so it cannot be worked out earlier.
  DelayedPacks copied(packs, LeadInDelay(*survey, lead_in));
  // On a break the packs are not closed; the false result tells WriteByIndex to end the write as
  // broken off.
  if (!CopyCutPacks(cut, *survey, copied, host)) return false;
  packs.Close();
  return true;
}

// `index` is the source's, or null to read it here.
EngineStatus WriteWithIndex(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                            const CutRequest& request, const PictureIndex* index, EngineHost& host) {
  // Worked out before the output is opened, so a malformed request throws before the target is
  // touched here.
  const ExactCutPictures asked = ExactCutPicturesOf(request);
  return WriteByIndex(source, target, facts, index, host, [&](const PictureIndex& indexed, TargetOutput& output) {
    // `cut` keeps references to this plan and to `indexed`, so the whole write has to finish
    // inside the callback.
    const ExactCutPlan plan = PlanWithin(indexed, asked, request.end_frame_text.has_value(), host);
    const StreamGeometry geometry = GeometryOf(facts);
    CutInputs cut = InputsOf(*source, geometry, indexed, plan);
    PlanSurveyEnds(cut);
    return WriteCutPacks(cut, output, host);
  });
}

}  // namespace

RequestedPictures RequestedPicturesOf(const CutRequest& request) {
  const std::uint32_t start = PictureNumberOf(request.start_frame_text, "first");
  const std::optional<std::uint32_t> end =
      request.end_frame_text ? std::optional(PictureNumberOf(*request.end_frame_text, "last")) : std::nullopt;
  // Equal numbers are allowed and ask for a single picture.
  if (end && start > *end) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(start) + " comes after the last " +
                        IntegerText(*end));
  }
  return {start, end};
}

ExactCutPlan PlanForPictures(const PictureIndex& index, std::uint32_t start, std::optional<std::uint32_t> end,
                             EngineHost& host) {
  // These numbers come straight from the caller and have not been through RequestedPicturesOf, so
  // their order is checked here too.
  if (end && start > *end) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(start) + " comes after the last " +
                        IntegerText(*end));
  }
  return PlanWithin(index, {start, end.value_or(std::numeric_limits<std::uint32_t>::max())}, end.has_value(), host);
}

EngineStatus WriteByIndex(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                          const PictureIndex* index, EngineHost& host, const IndexedWrite& write) {
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  if (!output) return RefuseForMemory(source, target, host);
  // Both ways of ending go through this one call, so a break while the index is read is finished
  // like a break during the write.
  const auto finish = [&](bool user_break) {
    return FinishWrite(*output, source, target, host, WriteEndOf(user_break));
  };
  host.FocusBreakControl();
  std::optional<PictureIndex> built;
  if (index == nullptr) {
    // `built` lives in this function so that the pointer taken from it stays valid until `write`
    // returns. An empty result here means a user break.
    built = IndexForExactCut(*source, facts, host);
    if (!built) return finish(true);
    index = &*built;
  }
  // `write` returns true when it ran to its end, while `finish` wants to know about a break, hence
  // the negation. An ExactCutError thrown by `write` goes to the caller without passing
  // FinishWrite.
  return finish(!write(*index, *output));
}

std::optional<PictureIndex> IndexForExactCut(const ByteSource& source, const SourceFacts& facts, EngineHost& host,
                                             int share) {
  std::atomic<bool> cancel = false;
  PictureIndex index =
      BuildPictureIndex(source, GeometryOf(facts), &cancel, [&](std::int64_t done, std::int64_t total) {
        // Reading the index fills `share` percent of the progress: halfway with a share of 33
        // shows 16. A total of 0 is raised to 1 to avoid a division by zero.
        host.SetProgress(static_cast<int>(done * share / std::max<std::int64_t>(total, 1)));
        // The break is noted in the flag that BuildPictureIndex was given, and the same flag is
        // read after it returns.
        if (TakeUserBreak(host)) cancel = true;
      });
  // An index from a cancelled run is dropped, since it may not cover the whole source.
  if (cancel) return std::nullopt;
  return index;
}

EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, const PictureIndex& index, EngineHost& host) {
  return WriteWithIndex(source, target, facts, request, &index, host);
}

EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, EngineHost& host) {
  // The null index makes WriteByIndex read the source first and report progress for it.
  return WriteWithIndex(source, target, facts, request, nullptr, host);
}

}  // namespace splicery
