// The source chosen without the open dialog: a file dropped on page 1 or
// named on the command line. Either stands in for the dialog's choice, so
// NEXT opens that file.
#pragma once

class QString;
class SourcePage;

// Fills Source as choosing `file_name` in the open dialog does (a disc
// image's track asked for), when it names an existing file; returns whether
// it did.
bool ChooseSource(SourcePage& page, const QString& file_name);

// Page 1, its path edits and its log included, takes a single file dropped on it.
void AcceptSourceDrops(SourcePage& page);
