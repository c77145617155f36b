/*
 * Returns the address of the linked FindOverlap without calling it.
 */
#include "jobs/overlap_finder_choice.h"

#include "pictures/overlap_finder.h"

splicery::FindOverlapFunction LinkedOverlapFinder() { return &splicery::FindOverlap; }
