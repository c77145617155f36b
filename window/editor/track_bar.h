// A horizontal track bar that also shows a selection range: a band in the
// channel between the selection start and end, with a small mark at each end.
#pragma once

#include <QSlider>
#include <QString>
#include <optional>
#include <vector>

class QStyleOptionSlider;

class TrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit TrackBar(QWidget* parent = nullptr);

  // Setting values from code never emits Scrolled.
  int Position() const { return sliderPosition(); }
  void SetPosition(int position);  // held within 0 and the maximum
  void SetMaximum(int maximum);    // a lower maximum moves the thumb down with it
  void SetTickSpacing(int spacing);
  void SetPageSize(int size);

  // Stored as given; they may lie outside the track.
  int SelStart() const { return sel_start_; }
  int SelEnd() const { return sel_end_; }
  void SetSelStart(int position);
  void SetSelEnd(int position);

  // Positions of a disc track's entry points, drawn as short bars under the
  // channel; none by default.
  const std::vector<int>& EntryMarks() const { return entry_marks_; }
  void SetEntryMarks(std::vector<int> positions);

  // The current picture's place, drawn as a line across the channel with
  // its type's letter above; none by default.
  void SetCursor(std::optional<int> position, const QString& letter = {});
  std::optional<int> Cursor() const { return cursor_; }

  // Where the thumb's centre stands for a position (held on the track).
  QPoint PointOf(int position) const;

 signals:
  // A scroll notification from the user: each step of a drag, a click in the
  // channel, each arrow, page, Home or End key, and the end of a move.
  void Scrolled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int CentreOf(int position, const QStyleOptionSlider& option) const;
  QRect ChannelOf(const QStyleOptionSlider& option) const;
  void PaintChannel(QPainter& painter, const QStyleOptionSlider& option) const;
  void PaintEntryMarks(QPainter& painter, const QStyleOptionSlider& option, int below) const;
  void PaintCursor(QPainter& painter, const QStyleOptionSlider& option, const QRect& channel) const;

  int sel_start_ = 0;
  int sel_end_ = 0;
  bool moving_with_mouse_ = false;
  std::vector<int> entry_marks_;
  std::optional<int> cursor_;
  QString cursor_letter_;
};
