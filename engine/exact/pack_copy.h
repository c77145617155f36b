// The copy of an exact cut's packs after its lead-in: each pack keeps its
// size; the video before the I picture and after the last picture, and the
// audio frames left out, become padding inside it.
#pragma once

#include "bytes/engine_host.h"
#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"
#include "output/target_output.h"

namespace splicery {

// False on a user break.
bool CopyCutPacks(const CutInputs& cut, const Survey& survey, TargetOutput& output, EngineHost& host);

}  // namespace splicery
