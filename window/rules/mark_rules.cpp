/*
 * Decides what a thumb move or a typed text does to the range's marks and converts between frame
 * numbers and times. The one state kept is the START or END mode, which MoveThumb and ModeText
 * read; the marks, scale and rate come in with each call. Typed marks pass through TypedPosition
 * and are then checked against the other mark, and a refusal carries its message.
 */
#include "rules/mark_rules.h"

#include <QRegularExpression>
#include <algorithm>

#include "bytes/engine_errors.h"
#include "join/picture_mark_text.h"

QString MarkRules::ModeText() const { return editing_start_ ? QStringLiteral("START") : QStringLiteral("END"); }

// The marks may meet but not cross. In START mode with the end at 50, position 50 moves the start
// there, while 51 leaves both marks alone and sends the thumb back to 50.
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

namespace {

QString NoFrameProblem(const QString& mark, const QString& text) {
  const QString wanted = QStringLiteral("a frame number or a time h:mm:ss.mmm is wanted");
  if (text.trimmed().isEmpty()) return QStringLiteral("%1 is empty: %2").arg(mark, wanted);
  // One arg call fills all the places together, so a typed "%3" is shown as it is and not filled
  // in.
  return QStringLiteral("%1 '%2' is not a frame: %3").arg(mark, text.trimmed(), wanted);
}

}  // namespace

std::optional<int> MarkRules::TypedPosition(const FrameScale& scale, const QString& text) {
  static const QRegularExpression kFrameNumber(QStringLiteral("^\\s*[0-9]+\\s*$"));
  if (!kFrameNumber.match(text).hasMatch()) return std::nullopt;
  try {
    return scale.PositionOf(text.trimmed());
  } catch (const splicery::ConversionError&) {
    // Digits alone can still fail to convert, so the error becomes none, like other unusable text.
    return std::nullopt;
  }
}

TypedMark MarkRules::TypedStart(const FrameScale& scale, const QString& text, int end_mark) {
  const std::optional<int> start = TypedPosition(scale, text);
  if (!start) return {std::nullopt, NoFrameProblem(QStringLiteral("START"), text)};
  // The comparison is between track positions; the end mark is turned back into a frame number for
  // the message.
  if (*start > end_mark) {
    return {std::nullopt, QStringLiteral("START %1 lies after END %2").arg(text.trimmed(), scale.FrameText(end_mark))};
  }
  return {start, {}};
}

TypedMark MarkRules::TypedEnd(const FrameScale& scale, const QString& text, int start_mark) {
  const std::optional<int> end = TypedPosition(scale, text);
  if (!end) return {std::nullopt, NoFrameProblem(QStringLiteral("END"), text)};
  if (*end < start_mark) {
    return {std::nullopt,
            QStringLiteral("END %1 lies before START %2").arg(text.trimmed(), scale.FrameText(start_mark))};
  }
  return {end, {}};
}

QString MarkRules::KeptFrameText(const QString& text, std::int32_t unreadable, const QString& old_end,
                                 std::int32_t count) {
  bool is_number = false;
  qint64 frame = text.trimmed().toLongLong(&is_number);
  if (!is_number) frame = unreadable;
  // Tested last so that it overrides the number read: with an old end of "500" and a count of 800,
  // "500" becomes 800 while "450" stays. The match is on the exact text, untrimmed.
  if (text == old_end) frame = count;
  return QString::number(std::clamp<qint64>(frame, 0, count));
}

// The order of the two is not checked, so the first may be larger than the second. A typed time is
// no whole number and gives none.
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
  // A text that is no time falls through as it stands and is read as a frame number. The rate test
  // below must come before the rate is dereferenced.
  const qlonglong frame = FrameOfTypedTime(frame_text, rate).value_or(frame_text).trimmed().toLongLong(&is_number);
  if (!is_number || frame < 0 || !rate) return {};
  return QString::fromStdString(splicery::MillisecondTimeText(frame, *rate));
}
