// A segment list kept in a file as a cut list, with what went wrong in words
// for the error box.
#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "join/edit_list.h"

// The list the file holds, or why it holds none: "FILE, line N: why".
std::variant<splicery::EditList, QString> ReadCutListFile(const QString& file_name);

// Writes the list over the file; why it could not, if it could not.
std::optional<QString> WriteCutListFile(const QString& file_name, const splicery::EditList& list);
