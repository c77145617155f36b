// The pack an exact cut starts with, of the cut's first pack's size: its
// pack header, the system header, and a video packet holding the sequence
// header in force (and a GOP header when the I picture comes without one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"

namespace splicery {

// A pack of `size` bytes where they fit (padding fills the rest): the pack
// header, the system header (may be empty), and a video packet without time
// stamps carrying `video_bytes`, in MPEG-1 or MPEG-2 packet syntax.
std::vector<std::uint8_t> VideoBytesPack(std::span<const std::uint8_t> pack_header,
                                         std::span<const std::uint8_t> system_header, std::uint8_t video_stream_code,
                                         bool mpeg2, std::span<const std::uint8_t> video_bytes, std::size_t size);

// Raises ExactCutError when the sequence header cannot be read whole.
// Without `with_system_header`, for a cut that follows another in one
// stream, it leaves the source's system header out.
std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey, bool with_system_header = true);

}  // namespace splicery
