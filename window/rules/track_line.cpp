#include "rules/track_line.h"

#include "mpeg/frame_time_text.h"

namespace {

// The file's length: its sectors are shown as pictures of a rate of 75 a second.
QString LengthText(std::int64_t sectors) {
  return QString::fromStdString(splicery::MillisecondTimeText(sectors, {splicery::kSectorsPerSecond, 1}));
}

QString EntriesText(std::size_t count) {
  return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

}  // namespace

QString TrackLine(const splicery::DiscTrack& track) {
  const QString file =
      track.file_name.empty() ? QStringLiteral("no MPEG file") : QString::fromStdString(track.file_name);
  return QStringLiteral("Track %1: %2, %3, %4")
      .arg(track.number)
      .arg(file, LengthText(track.file_sectors), EntriesText(track.entry_sectors.size()));
}
