// How track bar positions and frame numbers map onto each other. Up to
// 32768 frames the track counts frames; beyond, it runs from 0 to 32767 and
// frames are scaled onto it in extended precision.
#pragma once

#include <QString>
#include <cstdint>

#include "numbers/extended_real.h"

class FrameScale {
 public:
  static constexpr std::int32_t kLargestDirect = 32768;
  static constexpr int kScaledMaximum = 32767;
  static constexpr int kScaledTickSpacing = 1638;
  // A scaled position is multiplied by this rounded reciprocal, not divided.
  static constexpr splicery::Extended kOneOverTrackSteps = 1.0L / 32767.0L;

  explicit FrameScale(std::int32_t total_frames) : total_frames_(total_frames) {}

  bool IsDirect() const { return total_frames_ <= kLargestDirect; }
  int Maximum() const;
  // Also the page size: a twentieth of the track.
  int TickSpacing() const;

  // The frame a position stands for, as decimal text.
  QString FrameText(int position) const;
  // The position of a typed frame: an integer on the direct scale, a real
  // number on the scaled one. Throws splicery::ConversionError.
  int PositionOf(const QString& frame_text) const;

 private:
  std::int32_t total_frames_;
};
