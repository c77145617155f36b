// When each picture of a playback is due: one picture period after the one
// before, from the first picture shown. A picture shown more than a period
// after its due time is late, and the schedule goes on from it, as a player
// that stalled once goes on at the stream's rate rather than rushing.
#pragma once

#include <cstdint>

#include "mpeg/frame_time_text.h"

class PlaybackSchedule {
 public:
  explicit PlaybackSchedule(splicery::PictureRate rate) : period_(1000.0 * rate.denominator / rate.numerator) {}

  double PeriodMilliseconds() const { return period_; }
  // Milliseconds on the playback's clock; the first picture is due when it is first asked.
  double DueOf(std::int64_t picture) const;
  // Picture `picture` (counted from the playback's first) was shown at `at`;
  // true when it was late.
  bool Shown(std::int64_t picture, double at);

 private:
  double period_;
  bool begun_ = false;
  std::int64_t base_picture_ = 0;
  double base_time_ = 0;
};
