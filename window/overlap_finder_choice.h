// The finder the join trims overlapping sources with: the one place that
// names it, so that the window takes the picture module's once it has one.
#pragma once

#include "join/overlap.h"

// None while no finder is linked: the window then offers no trimming.
splicery::FindOverlapFunction LinkedOverlapFinder();
