// Moves a cut's start to a pack from which a player can decode.
#pragma once

#include <cstdint>

#include "bytes/engine_host.h"
#include "faithful/source_layout.h"
#include "faithful/source_reader.h"

namespace splicery {

// The first pack at or after `from` whose first packet is video and whose
// first picture is intra-coded; a sector start in a DAT source. When there is
// none, logs a warning and returns the first pack looked at.
std::int32_t FindIFrame(SourceReader& reader, const SourceLayout& layout, EngineHost& host, std::int32_t from);

}  // namespace splicery
