// Where a frame-exact cut's re-encoded pictures go when the stream's video
// buffer paces them (run_pacing.h): the run before the copy, with the
// copy's first video laid again after it where that is what lets both fit;
// or, when nothing is copied, the run that is the whole cut.
#pragma once

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "exact/cut_inputs.h"
#include "frame_exact/copy_part.h"
#include "frame_exact/encoded_runs.h"
#include "frame_exact/run_pacing.h"

namespace splicery {

struct PacedHead {
  HeadRoom room;
  EncodedRun run;  // the run, and the copy's video laid again after it
};

// A run that finds no room in time within the buffer's bound: by how many
// bytes it was too long where it came closest; the most there is when the
// stream gives no bound or no stamps to pace by.
struct PaceMiss {
  std::int64_t excess = std::numeric_limits<std::int64_t>::max();
};

std::variant<PacedHead, PaceMiss> PaceHead(const CutInputs& cut, const CopyPart& part, const EncodedRuns& runs);

// The packets that take the run of a cut that copies no video: its copy
// starts no later than the pack at `from` and ends no sooner than `end`
// (logical offsets).
struct WholeRoom {
  std::int64_t from = 0;
  std::int64_t end = 0;
  std::vector<SlotTake> takes;
};

std::variant<WholeRoom, PaceMiss> PaceWhole(const CutInputs& cut, const CopyPart& part, const EncodedRun& run);

}  // namespace splicery
