/*
 * Edits the segments behind the list's rows and turns them into the rows' texts. A row number is
 * an index into the segments, and one out of range changes nothing. Picture rates are kept apart
 * from the segments and looked up by source, so they outlast a removed row and serve several rows
 * of one source. Whether a source file is there is asked of the disk at each call, not remembered.
 */
#include "rules/segment_list.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "rules/segment_row_text.h"

using splicery::PictureMark;
using splicery::Segment;
using splicery::SourceChoice;

namespace {

QString PathOf(const SourceChoice& source) { return QFile::decodeName(QByteArray::fromStdString(source.path)); }

PictureMark PictureNumber(std::uint32_t number) { return {PictureMark::Unit::Picture, number}; }

}  // namespace

void SegmentList::Add(Segment segment) { list_.segments.push_back(std::move(segment)); }

// Of three rows, removing row 1 gives 1, the row that moved up; removing row 2 gives 1 too, the
// new last.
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

// A second rate for the same source overwrites the first, so a source has at most one entry.
void SegmentList::KnowRate(const SourceChoice& source, splicery::PictureRate rate) {
  const auto known =
      std::find_if(rates_.begin(), rates_.end(), [&](const auto& entry) { return entry.first == source; });
  if (known != rates_.end()) known->second = rate;
  if (known == rates_.end()) rates_.emplace_back(source, rate);
}

std::optional<splicery::PictureRate> SegmentList::RateOf(const SourceChoice& source) const {
  const auto known =
      std::find_if(rates_.begin(), rates_.end(), [&](const auto& entry) { return entry.first == source; });
  if (known == rates_.end()) return std::nullopt;
  return known->second;
}

QStringList SegmentList::RowTexts() const {
  QStringList rows;
  for (const Segment& segment : list_.segments) rows << SegmentRowText(segment, RateOf(segment.source));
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
  // Both lists are built from the segments in the same order, so one index serves for both.
  const std::vector<bool> missing = MissingSources();
  for (qsizetype row = 0; row < rows.size(); ++row) {
    if (missing[static_cast<std::size_t>(row)]) rows[row] += QStringLiteral("  (no such file)");
  }
  return rows;
}

Segment SegmentList::RangeSegment(const SourceChoice& source, std::uint32_t first, std::uint32_t last) {
  return {source, PictureNumber(first), PictureNumber(last)};
}

// The end is left open rather than numbered, so the source's picture count need not be known.
Segment SegmentList::WholeSource(const SourceChoice& source) { return {source, PictureNumber(0), std::nullopt}; }
