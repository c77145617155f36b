// The percent a copy has reached at a position: the position's share of the
// range, times 100, truncated, in extended precision. The value is asked for
// at every block but changes at only a hundred positions, so each change's
// position is found once, with the same arithmetic, and the blocks between
// only compare.
#pragma once

#include <cstdint>

namespace splicery {

class CopyProgress {
 public:
  // A copy from `start` to `end`, end after start.
  CopyProgress(std::int64_t start, std::int64_t end) : start_(start), end_(end) {}

  int At(std::int64_t position);

  // The arithmetic itself.
  static int PercentAt(std::int64_t position, std::int64_t start, std::int64_t end);

 private:
  void Settle(std::int64_t position);

  std::int64_t start_;
  std::int64_t end_;
  // The percent holds from valid_from_ up to, but not at, next_change_.
  int percent_ = 0;
  std::int64_t valid_from_ = 0;
  std::int64_t next_change_ = 0;
};

}  // namespace splicery
