/*
 * Draws a slider whose channel carries a selection band, entry marks and a cursor line, and tells
 * of the user's moves through Scrolled. The marks take their x from CentreOf, as does PointOf for
 * widgets that line up with the bar, so they stand where the thumb's centre would for the same
 * position. Keys become slider actions, which reach Scrolled through the connection made in the
 * constructor; the release of a move key or of the mouse sends Scrolled once more, to close the
 * move.
 */
#include "editor/track_bar.h"

#include <qdrawutil.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

constexpr int kChannelHeight = 8;
constexpr int kEndMarkSize = 4;
constexpr int kEntryMarkLength = 7;
constexpr QRgb kCursorColour = 0xd02020;
constexpr int kCursorOverhang = 4;
constexpr int kCursorLetterWidth = 16;

// The same keys as the cases in keyPressEvent: a key added to only one of the two would lack its
// step or its closing Scrolled.
bool IsMoveKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

// While the action signal is sent, sliderPosition() has moved but value() still holds the old
// place, so a slot on Scrolled that wants the new one must read sliderPosition().
TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setMinimum(0);
  setSingleStep(1);
  setTickPosition(QSlider::TicksBelow);
  // The action signal comes for every user step, also one that finds the
  // thumb where it was; the value signals come only for changes.
  connect(this, &QAbstractSlider::actionTriggered, this, &TrackBar::Scrolled);
}

// Signals are blocked so that a move made by the program is not taken for the user's; the slider
// still repaints.
void TrackBar::SetPosition(int position) {
  const QSignalBlocker quiet(this);
  setValue(std::clamp(position, minimum(), maximum()));
}

void TrackBar::SetMaximum(int maximum) {
  const QSignalBlocker quiet(this);
  setMaximum(maximum);
}

void TrackBar::SetTickSpacing(int spacing) { setTickInterval(spacing); }

void TrackBar::SetPageSize(int size) { setPageStep(size); }

// An end below the start means no selection; equal ones give a band one pixel wide.
void TrackBar::SetSelStart(int position) {
  sel_start_ = position;
  update();
}

void TrackBar::SetSelEnd(int position) {
  sel_end_ = position;
  update();
}

void TrackBar::SetCursor(std::optional<int> position, const QString& letter) {
  if (cursor_ == position && cursor_letter_ == letter) return;
  cursor_ = position;
  cursor_letter_ = letter;
  update();
}

void TrackBar::SetEntryMarks(std::vector<int> positions) {
  entry_marks_ = std::move(positions);
  update();
}

// The classic direction of the keys: Up and Page Up go toward the start.
void TrackBar::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = SliderSingleStepSub;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = SliderToMinimum;
      break;
    case Qt::Key_End:
      action = SliderToMaximum;
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  triggerAction(action);
  event->accept();
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat sends releases between the repeated presses; only the real one closes the move.
  if (IsMoveKey(event->key()) && !event->isAutoRepeat()) {
    event->accept();
    emit Scrolled();
    return;
  }
  QSlider::keyReleaseEvent(event);
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
  QSlider::mousePressEvent(event);
  // The base class ignores a press it does not act on, and then the release must send no Scrolled.
  moving_with_mouse_ = event->isAccepted();
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  if (moving_with_mouse_ && event->buttons() == Qt::NoButton) {
    moving_with_mouse_ = false;
    emit Scrolled();
  }
}

// Where the thumb's centre stands for a position, in the same mapping that
// turns a mouse position into a value.
int TrackBar::CentreOf(int position, const QStyleOptionSlider& option) const {
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  // The thumb's centre travels the groove less one thumb width. For a groove at 0, 211 wide, a
  // thumb 11 wide and a range of 0 to 100, position 25 gives 0 + 5 + 50 = 55. Positions outside
  // the range count as the nearer end.
  const int span = groove.width() - handle.width();
  const int held = std::clamp(position, minimum(), maximum());
  return groove.x() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), held, span, option.upsideDown);
}

QPoint TrackBar::PointOf(int position) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  return {CentreOf(position, option), groove.center().y()};
}

// Reaches half the channel's height past the thumb's centre at either end: with a groove at 0, 211
// wide, and a thumb 11 wide, the centres run from 5 to 205, and the channel starts at 1 and is 208
// wide.
QRect TrackBar::ChannelOf(const QStyleOptionSlider& option) const {
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  return {groove.x() + handle.width() / 2 - kChannelHeight / 2, groove.center().y() - kChannelHeight / 2,
          groove.width() - handle.width() + kChannelHeight, kChannelHeight};
}

void TrackBar::PaintChannel(QPainter& painter, const QStyleOptionSlider& option) const {
  const QRect channel = ChannelOf(option);
  const QBrush interior = palette().brush(isEnabled() ? QPalette::Base : QPalette::Window);
  qDrawShadePanel(&painter, channel, palette(), true, 1, &interior);
  // Comes before the return below, so that the entry marks show without a selection as well.
  PaintEntryMarks(painter, option, channel.bottom() + 1);

  if (sel_end_ < sel_start_) return;
  const int from = CentreOf(sel_start_, option);
  const int to = CentreOf(sel_end_, option);
  // The inset leaves the panel's edge and one row of its interior in view: the band takes 4 of the
  // channel's 8 rows.
  painter.fillRect(QRect(QPoint(from, channel.top() + 2), QPoint(to, channel.bottom() - 2)),
                   palette().brush(QPalette::Highlight));

  // Small triangles under the channel point at both ends of the selection.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().brush(QPalette::WindowText));
  const int tip = channel.bottom() + 2;
  for (const int x : {from, to}) {
    const QPointF mark[] = {{double(x), double(tip)},
                            {double(x - kEndMarkSize), double(tip + kEndMarkSize + 1)},
                            {double(x + kEndMarkSize), double(tip + kEndMarkSize + 1)}};
    painter.drawPolygon(mark, 3);
  }
}

void TrackBar::PaintEntryMarks(QPainter& painter, const QStyleOptionSlider& option, int below) const {
  painter.save();
  painter.setPen(QPen(palette().color(QPalette::Link), 2));
  for (const int position : entry_marks_) {
    const int x = CentreOf(position, option);
    painter.drawLine(x, below, x, below + kEntryMarkLength);
  }
  painter.restore();
}

void TrackBar::PaintCursor(QPainter& painter, const QStyleOptionSlider& option, const QRect& channel) const {
  if (!cursor_) return;
  const int x = CentreOf(*cursor_, option);
  painter.save();
  painter.setPen(QPen(QColor(kCursorColour), 2));
  painter.drawLine(x, channel.top() - kCursorOverhang, x, channel.bottom() + kCursorOverhang);
  if (!cursor_letter_.isEmpty()) {
    // From the widget's top down to where the line begins, so that the letter sits on the line.
    const QRect letter(x - kCursorLetterWidth / 2, 0, kCursorLetterWidth, channel.top() - kCursorOverhang);
    painter.drawText(letter, Qt::AlignHCenter | Qt::AlignBottom, cursor_letter_);
  }
  painter.restore();
}

// The style draws the ticks and the thumb; the channel with the selection
// band is drawn here, since styles have no selection range of their own.
void TrackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);

  option.subControls = QStyle::SC_SliderTickmarks;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

  // PaintChannel leaves antialiasing, pen and brush changed when there is a selection.
  painter.save();
  PaintChannel(painter, option);
  painter.restore();
  PaintCursor(painter, option, ChannelOf(option));

  // The thumb comes last, so that it covers the band and the cursor where they meet.
  option.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
