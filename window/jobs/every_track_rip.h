// "Convert every track" of a disc image: asks for a folder, then writes the
// files and the report `splicery-cli rip` writes, on a thread of its own
// behind a progress window whose Cancel breaks it off, and shows how it ended.
#pragma once

#include <QString>

class QWidget;

// The line the track list offers beside the tracks.
QString EveryTrackChoiceText();

void ConvertEveryTrack(QWidget* parent, const QString& image_path);
