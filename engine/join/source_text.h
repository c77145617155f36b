// A source as the command line and cut lists name it: PATH, or IMAGE#N for
// track N of a disc image.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disc/source_choice.h"

namespace splicery {

// The number a disc gives its last possible track.
inline constexpr int kLastDiscTrack = 99;

// PATH or IMAGE#N.
std::string SourceText(const SourceChoice& source);
// The reverse; a '#' followed by digits at the end names a track. A number too
// large for an int reads as the largest int, which no disc has.
SourceChoice SourceOfText(std::string_view text);
// Why a source names nothing that can be opened, in words that follow its
// text: no path, or a track no disc has. None when it can be tried.
std::optional<std::string> SourceFault(const SourceChoice& source);

}  // namespace splicery
