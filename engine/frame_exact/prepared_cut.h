// A frame-exact cut made ready before anything is written: its plan widened
// until each run of re-encoded pictures fits the video buffer and the room
// before the copy, the runs encoded; and the steps of its write that a cut
// alone and a segment of a join share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"
#include "frame_exact/copy_part.h"
#include "frame_exact/encoded_runs.h"
#include "frame_exact/frame_exact_plan.h"
#include "frame_exact/paced_runs.h"
#include "frame_exact/picture_reencoder.h"
#include "frame_exact/run_filler.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"
#include "output/target_output.h"

namespace splicery {

struct PreparedCut {
  FrameExactPlan plan;
  CopyPart part;
  EncodedRuns runs;
  HeadRoom head_room;  // where the copy starts at the latest, for the run before it
  // With nothing copied, the packets that take the run, paced; none: the padding from the copy's start on.
  std::optional<WholeRoom> whole_room;
};

// Polls the user's break before each encoding: none after one. The runs
// that start the cut start with the buffer `start_fullness` full, as a cut
// joined after another goes on from it, or fuller where they do not fit so.
// Raises ExactCutError as EncodeRuns does.
std::optional<PreparedCut> PrepareFrameExact(const ByteSource& source, const StreamGeometry& geometry,
                                             const PictureIndex& index, FrameExactPlan plan, ReencodeFunction reencode,
                                             EngineHost& host, double start_fullness = kStartFullness);

// The inputs of the copy, with the audio that plays with all the pictures.
CutInputs FrameExactInputs(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                           const PreparedCut& prepared);

// Sets the video the copy leaves out and the pictures its audio plays with.
void TakeFrameExactRanges(const PreparedCut& prepared, CutInputs& cut);

// Sets where the copy starts and ends so that the runs find room; tells
// where their packets lie.
FillLayout PlaceRuns(const PreparedCut& prepared, CutInputs& cut);

// The filler of the copy, once the survey has timed it; takes the runs.
RunFiller MakeRunFiller(PreparedCut& prepared, FillLayout layout, const CutInputs& cut, const Survey& survey);

// "re-encoded 40-47 and 97-100, copied 48-96"
std::string RunsText(const FrameExactPlan& plan);

// Packs of the copy's last pack's form after it, for what of the run after
// the copy its padding had no room for; each passes `after` (if any) before it is written.
void WriteOwnPacks(const RunFiller& filler, const Survey& survey, std::uint8_t video_code, PackSink& output,
                   CopiedPackHook* after = nullptr);

}  // namespace splicery
