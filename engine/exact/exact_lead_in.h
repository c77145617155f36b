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

// The bytes of sequence header `sequence_header` of the index, with its
// extensions, as the video stream holds them. Raises ExactCutError when
// they cannot be read whole.
std::vector<std::uint8_t> SequenceHeaderBytes(const ByteSource& source, const StreamGeometry& geometry,
                                              const PictureIndex& index, std::uint32_t sequence_header);

// The source's first system header; empty when it has none near its start.
std::vector<std::uint8_t> SystemHeaderBytes(const ByteSource& source, const StreamGeometry& geometry);

// Raises ExactCutError when the sequence header cannot be read whole.
std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey);
// The same with the system header given (may be empty): a stream joined from
// many cuts has one, at its start, that covers them all.
std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey,
                                     std::span<const std::uint8_t> system_header);

}  // namespace splicery
