// The pack an exact cut starts with, of the cut's first pack's size: its
// pack header, the system header, and a video packet holding the sequence
// header in force (and a GOP header when the I picture comes without one).
#pragma once

#include <cstdint>
#include <vector>

#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"

namespace splicery {

// Raises ExactCutError when the sequence header cannot be read whole.
std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey);

}  // namespace splicery
