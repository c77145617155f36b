#include "rules/segment_row_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "join/picture_mark_text.h"

using splicery::PictureMark;
using splicery::PictureRate;
using splicery::Segment;

namespace {

// The file's own name is what tells the rows apart; the folders fill the row.
QString SourceName(const splicery::SourceChoice& source) {
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(source.path))).fileName();
  return source.track ? QStringLiteral("%1#%2").arg(name).arg(*source.track) : name;
}

// h:mm:ss.mmm, as a cut list writes a time.
QString MillisecondText(std::int64_t milliseconds) {
  return QString::fromStdString(splicery::PictureMarkText({PictureMark::Unit::Millisecond, milliseconds}));
}

// An end of the segment as a picture number and as a time, each when known.
struct EndTexts {
  std::optional<QString> picture;
  std::optional<QString> time;
};

// A typed time stands for the picture shown then, whose own time is shown.
EndTexts TextsOf(const PictureMark& mark, std::optional<PictureRate> rate) {
  std::optional<std::int64_t> picture;
  if (mark.unit == PictureMark::Unit::Picture) picture = mark.value;
  if (mark.unit == PictureMark::Unit::Millisecond && (rate || mark.value == 0)) {
    picture = rate ? splicery::PictureAtMilliseconds(mark.value, *rate) : 0;
  }
  if (!picture) return {std::nullopt, MillisecondText(mark.value)};
  EndTexts texts{QString::number(*picture), std::nullopt};
  if (rate) texts.time = QString::fromStdString(splicery::MillisecondTimeText(*picture, *rate));
  if (!rate && *picture == 0) texts.time = MillisecondText(0);
  return texts;
}

QString SpanText(const QString& first, const std::optional<QString>& last) {
  return last ? QStringLiteral("%1-%2").arg(first, *last) : QStringLiteral("%1 to the end").arg(first);
}

}  // namespace

QString SegmentRowText(const Segment& segment, std::optional<PictureRate> rate) {
  const EndTexts first = TextsOf(segment.first, rate);
  const std::optional<EndTexts> last = segment.last ? std::optional(TextsOf(*segment.last, rate)) : std::nullopt;
  QStringList spans;
  if (first.picture && (!last || last->picture)) {
    spans << QStringLiteral("pictures ") + SpanText(*first.picture, last ? last->picture : std::nullopt);
  }
  if (first.time && (!last || last->time)) spans << SpanText(*first.time, last ? last->time : std::nullopt);
  // A picture at one end and a time at the other, without the rate to tell either as the other.
  if (spans.isEmpty()) {
    const QString from = first.picture ? QStringLiteral("picture ") + *first.picture : *first.time;
    const QString to = last->picture ? QStringLiteral("picture ") + *last->picture : *last->time;
    spans << QStringLiteral("%1 to %2").arg(from, to);
  }
  return QStringLiteral("%1: %2").arg(SourceName(segment.source), spans.join(QStringLiteral(", ")));
}
