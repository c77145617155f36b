// Undo and redo of page 2's edits: the marks, the mode and the segment
// list, each change kept as the whole of them before and after.
#pragma once

#include <QString>
#include <QUndoStack>
#include <functional>

#include "join/edit_list.h"

struct RangeEdits {
  QString start_text;
  QString end_text;
  bool editing_start = true;
  splicery::EditList segments;
  int segment_row = -1;

  bool operator==(const RangeEdits&) const = default;
};

class RangeHistory {
 public:
  // `apply` puts a state back on the page, for undo and redo.
  explicit RangeHistory(std::function<void(const RangeEdits&)> apply) : apply_(std::move(apply)) {}

  QUndoStack& Stack() { return stack_; }
  // The state the last change left.
  const RangeEdits& Recorded() const { return recorded_; }
  // A new start: nothing to undo, `now` the state changes start from.
  void Restart(const RangeEdits& now);
  // Keeps the change from the last state to `now` as one step, if there is one.
  void Record(const RangeEdits& now);

 private:
  friend class RangeChange;
  void Apply(const RangeEdits& state);

  std::function<void(const RangeEdits&)> apply_;
  QUndoStack stack_;
  RangeEdits recorded_;
};
