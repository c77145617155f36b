/*
 * Keeps undo steps as pairs of whole states: Record pushes a pair, and undo or redo hands one of
 * the two back through Apply.
 */
#include "editor/range_history.h"

#include <QUndoCommand>

class RangeChange : public QUndoCommand {
 public:
  RangeChange(RangeHistory& history, RangeEdits before, RangeEdits after)
      : history_(history), before_(std::move(before)), after_(std::move(after)) {}

  void undo() override { history_.Apply(before_); }
  // The first redo comes as the change is pushed: the page shows it already.
  void redo() override {
    if (first_) {
      first_ = false;
      return;
    }
    history_.Apply(after_);
  }

 private:
  RangeHistory& history_;
  RangeEdits before_;
  RangeEdits after_;
  bool first_ = true;
};

void RangeHistory::Restart(const RangeEdits& now) {
  stack_.clear();
  recorded_ = now;
}

void RangeHistory::Record(const RangeEdits& now) {
  if (now == recorded_) return;
  RangeEdits before = std::exchange(recorded_, now);
  stack_.push(new RangeChange(*this, std::move(before), now));
}

void RangeHistory::Apply(const RangeEdits& state) {
  // Set before apply_ runs, so that a Record of this same state made from within it finds no
  // change and pushes no step.
  recorded_ = state;
  apply_(state);
}
