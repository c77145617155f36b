// The video bytes of a run of groups of pictures, read in long stretches:
// each read starts a reader with a large buffer of its own, too large to
// fill for one group.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "bytes/byte_source.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

// Groups are read together up to this much of the file.
inline constexpr std::int64_t kStretchFileBytes = 4 * 1024 * 1024;

// The group decoding must start with for all of `own`'s pictures: the one
// before when `own` is open, as its leading B pictures refer to that group.
const GopEntry* StartingGroup(const PictureIndex& index, const GopEntry& own);

// Takes a stretch's video bytes, which hold groups `first` to `last`;
// false stops the reading.
using StretchSink =
    std::function<bool(std::span<const std::uint8_t> bytes, const GopEntry& first, const GopEntry& last)>;

// Hands `take` the video of groups `start` to `end` in stretches of up to
// `stretch_file_bytes` of the file, each stretch up to the next group's
// start. With `with_sequence_header`, the sequence header in force at
// `start` comes first. False when a stretch holds more video than a sound
// index allows, or `take` stopped the reading.
bool ReadGroupStretches(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                        const GopEntry* start, const GopEntry* end, bool with_sequence_header,
                        std::int64_t stretch_file_bytes, const StretchSink& take);

}  // namespace splicery
