#include "faithful/copy_progress.h"

#include "numbers/extended_real.h"

namespace splicery {

int CopyProgress::PercentAt(std::int64_t position, std::int64_t start, std::int64_t end) {
  return Truncate(Multiply(Divide(static_cast<Extended>(position - start), static_cast<Extended>(end - start)), 100));
}

int CopyProgress::At(std::int64_t position) {
  if (position < valid_from_ || position >= next_change_) Settle(position);
  return percent_;
}

// The percent never falls as the position grows (each step of the arithmetic
// keeps the order of its operands), so the next change is found by halving.
void CopyProgress::Settle(std::int64_t position) {
  percent_ = PercentAt(position, start_, end_);
  valid_from_ = position;
  if (position >= end_) {
    next_change_ = position + 1;
    return;
  }
  if (PercentAt(end_, start_, end_) == percent_) {
    next_change_ = end_ + 1;
    return;
  }
  // The percent at `same` is percent_, at `changed` it is more.
  std::int64_t same = position;
  std::int64_t changed = end_;
  while (changed - same > 1) {
    const std::int64_t middle = same + (changed - same) / 2;
    if (PercentAt(middle, start_, end_) == percent_) {
      same = middle;
    } else {
      changed = middle;
    }
  }
  next_change_ = changed;
}

}  // namespace splicery
