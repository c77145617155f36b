#include "rules/segment_list.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

using splicery::PictureMark;
using splicery::Segment;
using splicery::SourceChoice;

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;

QString PathOf(const SourceChoice& source) { return QFile::decodeName(QByteArray::fromStdString(source.path)); }

// The file's own name is what tells the rows apart; the folders fill the row.
QString SourceName(const SourceChoice& source) {
  const QString name = QFileInfo(PathOf(source)).fileName();
  return source.track ? QStringLiteral("%1#%2").arg(name).arg(*source.track) : name;
}

// A time as a cut list writes it: h:mm:ss.mmm.
QString MarkText(const PictureMark& mark) {
  if (mark.unit == PictureMark::Unit::Picture) return QString::number(mark.value);
  const std::int64_t seconds = mark.value / kMillisecondsPerSecond;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(seconds / kSecondsPerHour)
      .arg(seconds % kSecondsPerHour / kSecondsPerMinute, 2, 10, QLatin1Char('0'))
      .arg(seconds % kSecondsPerMinute, 2, 10, QLatin1Char('0'))
      .arg(mark.value % kMillisecondsPerSecond, 3, 10, QLatin1Char('0'));
}

PictureMark PictureNumber(std::uint32_t number) { return {PictureMark::Unit::Picture, number}; }

}  // namespace

void SegmentList::Add(Segment segment) { list_.segments.push_back(std::move(segment)); }

std::optional<int> SegmentList::Remove(int row) {
  if (row < 0 || row >= Count()) return std::nullopt;
  list_.segments.erase(list_.segments.begin() + row);
  if (IsEmpty()) return std::nullopt;
  return std::min(row, Count() - 1);
}

int SegmentList::MoveUp(int row) {
  if (!CanMoveUp(row)) return row;
  std::swap(list_.segments[static_cast<std::size_t>(row)], list_.segments[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

int SegmentList::MoveDown(int row) {
  if (!CanMoveDown(row)) return row;
  std::swap(list_.segments[static_cast<std::size_t>(row)], list_.segments[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

QString SegmentList::RowText(const Segment& segment) {
  const QString last = segment.last ? MarkText(*segment.last) : QStringLiteral("end");
  return QStringLiteral("%1 pictures %2-%3").arg(SourceName(segment.source), MarkText(segment.first), last);
}

QStringList SegmentList::RowTexts() const {
  QStringList rows;
  for (const Segment& segment : list_.segments) rows << RowText(segment);
  return rows;
}

std::vector<bool> SegmentList::MissingSources() const {
  std::vector<bool> missing;
  for (const Segment& segment : list_.segments) missing.push_back(!QFileInfo(PathOf(segment.source)).isFile());
  return missing;
}

bool SegmentList::HasMissingSource() const {
  const std::vector<bool> missing = MissingSources();
  return std::find(missing.begin(), missing.end(), true) != missing.end();
}

QStringList SegmentList::ShownRowTexts() const {
  QStringList rows = RowTexts();
  const std::vector<bool> missing = MissingSources();
  for (qsizetype row = 0; row < rows.size(); ++row) {
    if (missing[static_cast<std::size_t>(row)]) rows[row] += QStringLiteral("  (no such file)");
  }
  return rows;
}

Segment SegmentList::RangeSegment(const SourceChoice& source, std::uint32_t first, std::uint32_t last) {
  return {source, PictureNumber(first), PictureNumber(last)};
}

Segment SegmentList::WholeSource(const SourceChoice& source) { return {source, PictureNumber(0), std::nullopt}; }
