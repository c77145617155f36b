// Page 2's list of segments to write as one stream, apart from the widgets
// that show it: what may be added, removed and moved, what each row says and
// whether NEXT may go on.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "join/edit_list.h"
#include "mpeg/frame_time_text.h"

class SegmentList {
 public:
  const splicery::EditList& List() const { return list_; }
  bool IsEmpty() const { return list_.segments.empty(); }
  int Count() const { return static_cast<int>(list_.segments.size()); }

  // Appends at the end, where the stream goes on.
  void Add(splicery::Segment segment);
  // A loaded list takes the place of the one there was.
  void Replace(splicery::EditList list) { list_ = std::move(list); }

  // The row to select after the removal: the one that took its place, else
  // the new last; none when the list is empty or the row was none.
  std::optional<int> Remove(int row);
  // The row the segment went to; a row at the edge, or no row, stays.
  int MoveUp(int row);
  int MoveDown(int row);
  bool CanMoveUp(int row) const { return row > 0 && row < Count(); }
  bool CanMoveDown(int row) const { return row >= 0 && row + 1 < Count(); }

  // A source's picture rate, once read: its rows then give each picture's
  // time, and each time's picture. Kept while rows come and go.
  void KnowRate(const splicery::SourceChoice& source, splicery::PictureRate rate);
  std::optional<splicery::PictureRate> RateOf(const splicery::SourceChoice& source) const;
  // Each row as SegmentRowText says it, at its source's rate if known.
  QStringList RowTexts() const;
  // Whether each row's source file is missing now, as a loaded list may name
  // one that has gone; such a list cannot be written.
  std::vector<bool> MissingSources() const;
  bool HasMissingSource() const;
  // The rows as the list shows them: a missing source said so after its row.
  QStringList ShownRowTexts() const;

  // With no segments NEXT follows the range's own rule; a list always has
  // something to write.
  bool NextMayGoOn(bool range_writable) const { return IsEmpty() ? range_writable : true; }

  // Pictures first to last of `source`.
  static splicery::Segment RangeSegment(const splicery::SourceChoice& source, std::uint32_t first, std::uint32_t last);
  // The whole of `source`: from its first picture to its last.
  static splicery::Segment WholeSource(const splicery::SourceChoice& source);

 private:
  splicery::EditList list_;
  std::vector<std::pair<splicery::SourceChoice, splicery::PictureRate>> rates_;
};
