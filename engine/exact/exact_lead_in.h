// The packs an exact cut starts with, of the cut's first pack's size: its
// pack header, the system header, and a video packet holding the sequence
// header in force (and a GOP header when the I picture comes without one);
// then a pack for each further system header the source has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"
#include "exact/source_system_headers.h"

namespace splicery {

// A pack of `size` bytes where they fit (padding fills the rest): the pack
// header, the system header (may be empty), and a video packet without time
// stamps carrying `video_bytes`, in MPEG-1 or MPEG-2 packet syntax.
std::vector<std::uint8_t> VideoBytesPack(std::span<const std::uint8_t> pack_header,
                                         std::span<const std::uint8_t> system_header, std::uint8_t video_stream_code,
                                         bool mpeg2, std::span<const std::uint8_t> video_bytes, std::size_t size);

// A pack of `size` bytes where they fit: the pack header and the system
// header (may be empty: a pack of padding), padding filling the rest.
std::vector<std::uint8_t> SystemHeaderPack(std::span<const std::uint8_t> pack_header,
                                           std::span<const std::uint8_t> system_header, std::size_t size);

// The bytes of sequence header `sequence_header` of the index, with its
// extensions, as the video stream holds them. Raises ExactCutError when
// they cannot be read whole.
std::vector<std::uint8_t> SequenceHeaderBytes(const ByteSource& source, const StreamGeometry& geometry,
                                              const PictureIndex& index, std::uint32_t sequence_header);

// The packs an exact cut starts with, each of the cut's first pack's size:
// the lead-in pack with the first of `system_headers` (there may be none),
// then a pack for each further one with padding, as a Video CD stream has
// its audio's. The last arrives a pack's time before the cut's first pack,
// each one before it a pack's time earlier; where the clock starts too
// late for that, before the first pack moved on by `LeadInDelay`. Raises
// ExactCutError when the sequence header cannot be read whole.
std::vector<std::vector<std::uint8_t>> LeadInPackList(const CutInputs& cut, const Survey& survey,
                                                      const SystemHeaders& system_headers);
// With the source's system headers that the copied packs do not bring
// themselves (its first always); and the same one after another.
std::vector<std::vector<std::uint8_t>> LeadInPackList(const CutInputs& cut, const Survey& survey);
std::vector<std::uint8_t> LeadInPacks(const CutInputs& cut, const Survey& survey);

// How far the copied packs' clock must move on for the lead-in to arrive
// before the first of them at the mux rate: 0 unless the cut starts too
// near the clock's start, as a cut from a stream's first pack may.
std::uint64_t LeadInDelay(const Survey& survey, const std::vector<std::vector<std::uint8_t>>& lead_in);

}  // namespace splicery
