// A track's entry points as a chapter list players and mkvmerge import: one
// "h:mm:ss.mmm title" line per entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace splicery {

// The entries' times in milliseconds from the output's start, titled "Entry 1" on.
std::string ChapterListText(const std::vector<std::int64_t>& entry_milliseconds);

}  // namespace splicery
