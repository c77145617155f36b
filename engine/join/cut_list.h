// Cut lists: an edit list as a UTF-8 text file, one segment a line,
// SOURCE<TAB>FIRST<TAB>LAST, or SOURCE<TAB>FIRST to the source's end.
// SOURCE is a file, or a disc image's track written IMAGE#N; FIRST and LAST
// are picture numbers or times (h:mm:ss.mmm); a relative path is relative to
// the list's folder. A '#' at the start of a line or after a space or a tab
// starts a comment, so that IMAGE#N stays a track. In SOURCE a backslash
// escapes: \\ \# \t \n \r and \s (a space); before anything else it stands
// for itself. Spaces around a field, blank lines, a byte order mark and CRLF
// line ends are ignored.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "join/edit_list.h"
#include "join/source_text.h"

namespace splicery {

// A line that cannot be read: its number (from 1; 0 for the whole list) and
// why, in words for the log.
struct CutListFault {
  int line = 0;
  std::string message;
};

// Reads the text of a list that lies in `folder`.
std::variant<EditList, CutListFault> ParseCutList(std::string_view text, const std::filesystem::path& folder);

// The text of a list, as ParseCutList reads it back: the same segments when
// their paths are absolute.
std::string CutListText(const EditList& list);

}  // namespace splicery
