// The question page 1's NEXT puts before it takes a typed target that names a
// file already there, as the save dialog asks before replacing one. No is
// the default.
#pragma once

class QString;
class QWidget;

// True when the user answers Yes.
bool AskToReplace(QWidget* parent, const QString& path);
