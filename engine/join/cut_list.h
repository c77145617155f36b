// Cut lists: an edit list as a UTF-8 text file, one segment a line,
// SOURCE<TAB>FIRST<TAB>LAST. SOURCE is a file, or a disc image's track
// written IMAGE#N; FIRST and LAST are picture numbers or times (h:mm:ss.mmm);
// '#' starts a comment; a relative path is relative to the list's folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "join/edit_list.h"

namespace splicery {

// A line that cannot be read: its number (from 1) and why, in words for the log.
struct CutListFault {
  int line = 0;
  std::string message;
};

// Reads the text of a list that lies in `folder`.
std::variant<EditList, CutListFault> ParseCutList(std::string_view text, const std::filesystem::path& folder);

// The text of a list, as ParseCutList reads it back: the same segments.
std::string CutListText(const EditList& list);

// A source as a cut list and the command line name it: PATH or IMAGE#N.
std::string SourceText(const SourceChoice& source);
// The reverse; a '#' followed by digits at the end names a track.
SourceChoice SourceOfText(std::string_view text);

}  // namespace splicery
