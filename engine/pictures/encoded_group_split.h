// The encoder's stream cut into what a frame-exact cut splices: its one
// group header and its pictures, without the sequence headers and sequence
// end code the encoder writes around them (the cut keeps the source's).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frame_exact/picture_reencoder.h"

namespace splicery {

// None, with why in `failure`, unless `stream` holds one closed group header
// before exactly `picture_count` pictures, the first intra-coded, the rest
// predicted, or with `b_pictures` predicted or bidirectional.
std::optional<ReencodedGroup> SplitEncodedGroup(std::span<const std::uint8_t> stream, std::size_t picture_count,
                                                bool b_pictures, std::string& failure);

}  // namespace splicery
