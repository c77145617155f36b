#include "rules/target_name.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString PictureNumber(int number) { return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')); }

}  // namespace

QString SuggestedTargetName(const QString& source, std::optional<int> track,
                            std::optional<std::pair<int, int>> pictures) {
  if (source.isEmpty()) return {};
  const QFileInfo file(source);
  QString stem = file.completeBaseName();
  if (track) stem += QStringLiteral("-track%1").arg(*track, 2, 10, QLatin1Char('0'));
  if (pictures)
    stem += QLatin1Char('-') + PictureNumber(pictures->first) + QLatin1Char('-') + PictureNumber(pictures->second);
  QString name = stem + QStringLiteral(".mpg");
  // A plain MPEG source would be offered as its own target.
  if (name == file.fileName()) name = stem + QStringLiteral("-cut.mpg");
  // A Video CD's folder is read-only: the dialog's own folder serves then.
  const QFileInfo folder(file.absolutePath());
  return folder.isWritable() ? QDir(file.absolutePath()).filePath(name) : name;
}
