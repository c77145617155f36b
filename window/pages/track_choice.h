// The MPEG track of a Video CD image that becomes the source, chosen by the
// user from the image's tracks.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "disc/source_choice.h"

class QWidget;

struct ChosenTrack {
  int number = 0;
  // Where the track's entry points lie, as fractions of its MPEGAV file.
  std::vector<double> entry_fractions;
};

// Lists the image's tracks in a modal list: number, file name, length and
// entry count; with `offer_every_track`, last "Convert every track...", which
// converts them all into a folder the user chooses. None when the user
// cancels, converts every track, or the image cannot be read (an error box
// then says why).
std::optional<ChosenTrack> AskForTrack(QWidget* parent, const QString& image_path, bool offer_every_track = false);

// The source a chosen file names: the file, or the track of a disc image the
// user then chooses; none when no track is chosen.
std::optional<splicery::SourceChoice> SourceOfFile(QWidget* parent, const QString& file_name);
