// The command line's edit lists: sources joined whole, a cut list read from
// its file, and the ranges of a cut by --keep or --remove, all written by the
// engine's join.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "join/edit_list.h"

namespace splicery {

// Sources written whole, end to end, in the order given.
EditList WholeSources(const std::vector<SourceChoice>& sources);

// The list in the file at `path`, its relative paths taken from the file's
// folder; or, printed to standard error, why it cannot be read, and the exit
// status.
std::variant<EditList, int> ReadCutListFile(const std::string& path);

// How a list is written: `trim_overlap` loads the overlap finder first and
// refuses to start without it; `frame_exact` makes every segment frame-exact,
// with the re-encoder loaded beside the sources' indexes.
struct JoinChoices {
  bool trim_overlap = false;
  bool frame_exact = false;
};

// Refuses, on standard error and before anything is written, a target that is
// a file the command reads: the cut list at `cut_list`, a segment's source or
// the data file of a disc image a segment reads. Returns the exit status then.
std::optional<int> RefuseTargetThatIsRead(const EditList& list, const std::string& target,
                                          const std::optional<std::string>& cut_list);

// Writes the list to `target`. Returns the exit status.
int RunJoin(const EditList& list, const std::string& target, JoinChoices choices);

}  // namespace splicery
