/*
 * Turns a chosen file into a source, asking for a track when the file looks like a disc image.
 * AskForTrack opens the image, offers one line for each track and maps the chosen line back to its
 * track by position; EntryFractions then places that track's entry points within its file.
 * SourceOfFile uses the same question but keeps only the path and track number.
 */
#include "pages/track_choice.h"

#include <QFile>
#include <QInputDialog>

#include "disc/disc_image.h"
#include "jobs/every_track_rip.h"
#include "rules/track_line.h"
#include "util/error_box.h"

namespace {

std::vector<double> EntryFractions(const splicery::DiscTrack& track) {
  std::vector<double> fractions;
  if (track.file_sectors <= 0) return fractions;
  for (const std::int64_t sector : track.entry_sectors) {
    // Sectors outside the track's file are dropped. With a first sector of 1000 and 2000 sectors,
    // 1500 gives 500 / 2000 = 0.25, while 900 and 3000 fall outside.
    const std::int64_t within = sector - track.file_first_sector;
    if (within >= 0 && within < track.file_sectors) {
      fractions.push_back(static_cast<double>(within) / static_cast<double>(track.file_sectors));
    }
  }
  return fractions;
}

}  // namespace

std::optional<ChosenTrack> AskForTrack(QWidget* parent, const QString& image_path, bool offer_every_track) {
  splicery::DiscImageOpening opening = splicery::DiscImage::Open(QFile::encodeName(image_path).toStdString());
  if (!opening.image) {
    ShowErrorBox(parent, QString::fromStdString(opening.message));
    return std::nullopt;
  }
  const std::vector<splicery::DiscTrack>& tracks = opening.image->Tracks();
  QStringList lines;
  for (const splicery::DiscTrack& track : tracks) lines << TrackLine(track);
  if (offer_every_track) lines << EveryTrackChoiceText();

  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TrackChoice"));
  dialog.setWindowTitle(parent->windowTitle());
  dialog.setLabelText(QStringLiteral("Which track of %1?").arg(image_path));
  dialog.setComboBoxItems(lines);
  dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
  // Keys for the buttons too, as the window's own have.
  dialog.setOkButtonText(QStringLiteral("&OK"));
  dialog.setCancelButtonText(QStringLiteral("&Cancel"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const qsizetype chosen = lines.indexOf(dialog.textValue());
  if (chosen < 0) return std::nullopt;
  // The extra line is the last: three tracks make four lines, and index 3 is the offer. The branch
  // has to return, as resetting the image ends the life of what `tracks` refers to.
  if (offer_every_track && chosen == lines.size() - 1) {
    // The image is released before its tracks are read again.
    opening.image.reset();
    ConvertEveryTrack(parent, image_path);
    return std::nullopt;
  }
  // Here `chosen` is a valid track index, since the lines were added in track order and the extra
  // one was dealt with above.
  const splicery::DiscTrack& track = tracks[static_cast<std::size_t>(chosen)];
  return ChosenTrack{track.number, EntryFractions(track)};
}

std::optional<splicery::SourceChoice> SourceOfFile(QWidget* parent, const QString& file_name) {
  const std::string path = QFile::encodeName(file_name).toStdString();
  if (!splicery::LooksLikeDiscImage(path)) return splicery::SourceChoice{path, std::nullopt};
  const std::optional<ChosenTrack> track = AskForTrack(parent, file_name);
  if (!track) return std::nullopt;
  return splicery::SourceChoice{path, track->number};
}
