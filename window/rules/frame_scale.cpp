/*
 * Converts between track positions and frame numbers, one to one on a direct scale and through
 * extended precision on a scaled one.
 */
#include "rules/frame_scale.h"

#include "numbers/extended_real.h"
#include "numbers/number_text.h"

using splicery::Divide;
using splicery::Extended;
using splicery::Multiply;
using splicery::Truncate;

int FrameScale::Maximum() const { return IsDirect() ? total_frames_ : kScaledMaximum; }

int FrameScale::TickSpacing() const { return IsDirect() ? total_frames_ / 20 : kScaledTickSpacing; }

QString FrameScale::FrameText(int position) const {
  if (IsDirect()) return QString::number(position);
  const Extended frame = Multiply(Multiply(position, kOneOverTrackSteps), total_frames_);
  return QString::number(Truncate(frame));
}

int FrameScale::PositionOf(const QString& frame_text) const {
  const std::string text = frame_text.toStdString();
  if (IsDirect()) return splicery::IntegerFromText(text);
  // The typed number is held in double precision before it is scaled.
  const double frame = static_cast<double>(splicery::RealFromText(text));
  // Truncation both ways means a round trip can lose a step: of 100000 frames, position 16384
  // reads 50001, but 50001 typed gives position 16383.
  return Truncate(Multiply(Divide(frame, total_frames_), kScaledMaximum));
}
