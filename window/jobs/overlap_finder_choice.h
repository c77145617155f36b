// The finder the join trims overlapping sources with: the one place that
// names it.
#pragma once

#include "join/overlap.h"

// The picture module's finder, which the window links.
splicery::FindOverlapFunction LinkedOverlapFinder();
