// Page 2's rules for the frame range, apart from the widgets that show it:
// which mark the thumb moves, how far a mark may go, what the frame texts
// say. The track bar holds the marks; these rules say where they go.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "mpeg/frame_time_text.h"
#include "rules/frame_scale.h"

// The two marks of the range on the track, as the track bar holds them.
struct RangeMarks {
  int start = 0;
  int end = 0;
};

// What a thumb the user moved does: a mark moved with a new frame text, or
// the thumb put back onto the mark it must not pass.
struct ThumbMove {
  RangeMarks marks;
  std::optional<QString> start_text;
  std::optional<QString> end_text;
  std::optional<int> thumb_back;
};

// Where a typed frame puts its mark, or, when it cannot be used, why: the
// typed text is kept as it is and the mark stays where it was.
struct TypedMark {
  std::optional<int> position;
  QString problem;
};

class MarkRules {
 public:
  // The thumb moves the start mark (true) or the end mark (false).
  bool EditingStart() const { return editing_start_; }
  // The toggle's caption for the current mode.
  QString ModeText() const;
  void ToggleMode() { editing_start_ = !editing_start_; }
  // The range page opens in START mode.
  void StartOver() { editing_start_ = true; }

  // The thumb at `position` moves the mode's mark, which cannot pass the other one.
  ThumbMove MoveThumb(const FrameScale& scale, RangeMarks marks, int position) const;

  // The position of a typed frame number: decimal digits only, as a sign, a
  // fraction, an exponent or a base would each name another frame than the
  // one the edit shows; none for any other text.
  static std::optional<int> TypedPosition(const FrameScale& scale, const QString& text);
  // A typed start is a frame number (a typed time has become one) not past
  // the end mark; only the I and O keys take the other mark along.
  static TypedMark TypedStart(const FrameScale& scale, const QString& text, int end_mark);
  // A typed end is a frame number not before the start mark; past the
  // track's end it stands for the end.
  static TypedMark TypedEnd(const FrameScale& scale, const QString& text, int start_mark);

  // Only a range with room between its marks can be written; counted by the
  // index, one picture is a range too.
  static bool CanWrite(RangeMarks marks, bool by_index = false) {
    return by_index ? marks.start <= marks.end : marks.start < marks.end;
  }

  // The frame a mark's text keeps when the frame count changes to `count`:
  // its own within 0 and the count, `unreadable` for a text that names no
  // whole frame, the new end for a mark at the old end.
  static QString KeptFrameText(const QString& text, std::int32_t unreadable, const QString& old_end,
                               std::int32_t count);

  // The frames whose pictures to show: both texts whole frames, neither
  // negative; none otherwise.
  static std::optional<std::pair<int, int>> PictureRange(const QString& start_text, const QString& end_text);

  // A typed time (h:mm:ss.mmm) as the number of the frame shown then; none
  // for any other text or an unknown rate.
  static std::optional<QString> FrameOfTypedTime(const QString& text, std::optional<splicery::PictureRate> rate);

  // The time of the frame a text names, a frame number or a time; empty
  // when the text names no frame or the rate is unknown.
  static QString TimeOfFrame(const QString& frame_text, std::optional<splicery::PictureRate> rate);

 private:
  bool editing_start_ = true;
};
