/*
 * Reports that no overlap finder is linked, through a null function.
 */
#include "overlap_finder_choice.h"

splicery::FindOverlapFunction LinkedOverlapFinder() { return nullptr; }
