/*
 * Computes due times from a base picture and its time, which Shown resets at the first picture and
 * at each late one.
 */
#include "rules/playback_schedule.h"

double PlaybackSchedule::DueOf(std::int64_t picture) const {
  if (!begun_) return 0;
  return base_time_ + static_cast<double>(picture - base_picture_) * period_;
}

bool PlaybackSchedule::Shown(std::int64_t picture, double at) {
  const bool late = begun_ && at > DueOf(picture) + period_;
  if (!begun_ || late) {
    begun_ = true;
    base_picture_ = picture;
    base_time_ = at;
  }
  return late;
}
