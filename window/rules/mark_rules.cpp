#include "rules/mark_rules.h"

#include <algorithm>

#include "join/picture_mark_text.h"

QString MarkRules::ModeText() const { return editing_start_ ? QStringLiteral("START") : QStringLiteral("END"); }

ThumbMove MarkRules::MoveThumb(const FrameScale& scale, RangeMarks marks, int position) const {
  ThumbMove move{marks, std::nullopt, std::nullopt, std::nullopt};
  if (editing_start_) {
    if (marks.end < position) {
      move.thumb_back = marks.end;
    } else {
      move.marks.start = position;
      move.start_text = scale.FrameText(position);
    }
  } else {
    if (position < marks.start) {
      move.thumb_back = marks.start;
    } else {
      move.marks.end = position;
      move.end_text = scale.FrameText(position);
    }
  }
  return move;
}

TypedMark MarkRules::TypedStart(const FrameScale& scale, const QString& text, int end_mark) {
  const int start = scale.PositionOf(text);
  if (start > end_mark) return {end_mark, scale.FrameText(end_mark)};
  return {start, std::nullopt};
}

TypedMark MarkRules::TypedEnd(const FrameScale& scale, const QString& text, int start_mark) {
  const int end = scale.PositionOf(text);
  if (end < start_mark) return {start_mark, scale.FrameText(start_mark)};
  return {end, std::nullopt};
}

QString MarkRules::KeptFrameText(const QString& text, std::int32_t unreadable, const QString& old_end,
                                 std::int32_t count) {
  bool is_number = false;
  qint64 frame = text.trimmed().toLongLong(&is_number);
  if (!is_number) frame = unreadable;
  if (text == old_end) frame = count;
  return QString::number(std::clamp<qint64>(frame, 0, count));
}

std::optional<std::pair<int, int>> MarkRules::PictureRange(const QString& start_text, const QString& end_text) {
  bool start_ok = false;
  bool end_ok = false;
  const int start = start_text.trimmed().toInt(&start_ok);
  const int end = end_text.trimmed().toInt(&end_ok);
  if (!start_ok || !end_ok || start < 0 || end < 0) return std::nullopt;
  return std::pair(start, end);
}

std::optional<QString> MarkRules::FrameOfTypedTime(const QString& text, std::optional<splicery::PictureRate> rate) {
  if (!rate) return std::nullopt;
  const std::optional<std::int64_t> picture = splicery::PictureAtTimeText(text.trimmed().toStdString(), *rate);
  if (!picture) return std::nullopt;
  return QString::number(*picture);
}

QString MarkRules::TimeOfFrame(const QString& frame_text, std::optional<splicery::PictureRate> rate) {
  bool is_number = false;
  const qlonglong frame = FrameOfTypedTime(frame_text, rate).value_or(frame_text).trimmed().toLongLong(&is_number);
  if (!is_number || frame < 0 || !rate) return {};
  return QString::fromStdString(splicery::MillisecondTimeText(frame, *rate));
}
