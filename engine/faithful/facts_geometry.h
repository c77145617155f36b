// The indexed reading's geometry of a source, as the analysis found it.
#pragma once

#include "faithful/source_facts.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

inline StreamGeometry GeometryOf(const SourceFacts& facts) {
  return {facts.IsDat != 0, facts.IsDat ? facts.DatDataStart : 0, facts.SourceSize};
}

}  // namespace splicery
