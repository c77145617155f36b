// The SOURCE field of a cut list: a path with backslash escapes, then #N for a
// disc image's track. An escaped '#' never names a track, so that a file whose
// name ends in '#' and digits can still be named.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "disc/source_choice.h"

namespace splicery {

// \\ \# \t \n \r stand for the character, \s for a space; a backslash before
// anything else stands for itself. A relative path is joined to `folder`.
SourceChoice CutListSourceOf(std::string_view field, const std::filesystem::path& folder);

// The field that reads back as `source`: every backslash, '#', tab and line
// break escaped, and the spaces at either end, which a field's trim would drop.
std::string CutListSourceField(const SourceChoice& source);

}  // namespace splicery
