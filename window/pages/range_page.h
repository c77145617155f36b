// Page 2: the analysis log, the frame range on the track bar with its two
// frame edits, the pictures at the range's ends, the current picture with
// its keys, the index's progress and the list of segments to write as one
// stream instead of the range; every change of the marks or the list can
// be undone.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "editor/range_history.h"
#include "jobs/picture_preview.h"
#include "pages/picture_cursor.h"
#include "pages/range_run.h"
#include "pages/segment_controls.h"
#include "rules/frame_scale.h"
#include "rules/mark_rules.h"
#include "rules/segment_list.h"
#include "ui_range_page.h"

class RangePage : public QWidget, public Ui::RangePage {
  Q_OBJECT

 public:
  explicit RangePage(QWidget* parent = nullptr);
  ~RangePage() override;

  void SetRun(std::function<RangeRun()> run) { run_ = std::move(run); }
  const MarkRules& markRules() const { return mark_rules_; }
  // Empty unless the user made a list: NEXT then writes the range.
  const SegmentList& segments() const { return segment_controls_->Segments(); }
  // Appends a segment and makes it the chosen row.
  void AddSegment(splicery::Segment segment) { segment_controls_->Add(std::move(segment)); }
  // The source's picture rate, once analysed: the list's rows show times too.
  void KnowSourceRate(const splicery::SourceChoice& source, splicery::PictureRate rate) {
    segment_controls_->KnowRate(source, rate);
  }
  // The segment list's dialogs are the window's, so that the page holds only its controls.
  void CreateSegmentDialogs(QWidget* owner) { segment_controls_->CreateDialogs(owner); }

  // The page as it opens: the whole source, START mode, the start edit's focus.
  void onRangePageShown();
  // Puts the track and its end label on a new frame count, marks kept on
  // their frames; a mark at the old end stays at the end.
  void ApplyFrameCount();
  // Runs the exit handler of the frame edit that has the focus, as leaving
  // it would; false when NEXT must wait then.
  bool TakeTypedMarks();
  // The frames whose pictures the edits name, if both name whole frames.
  std::optional<std::pair<int, int>> PictureRange() const;

  void ShowIndexing();
  void ShowIndexProgress(int percent);
  void ShowIndexed(std::size_t pictures);
  void ClearIndexStatus();
  void ShowPictures(const PreviewPicture& first, const PreviewPicture& last);
  void ClearPictures();

  // How the track bar's positions stand for frames.
  FrameScale TrackScale() const { return Scale(); }
  // Makes a frame the current one, as a click on the filmstrip does.
  void GoToFrame(std::int64_t frame) { cursor_->Move(frame); }

  // The current picture: the frame the cursor stands on, and its picture
  // once decoded. While playing, each picture shown moves the cursor.
  std::int64_t CurrentFrame() const { return cursor_->Current(); }
  void ShowCurrentPicture(std::uint32_t number, const QImage& image) { cursor_->ShowPicture(number, image); }
  void ShowPlaying(bool playing) { cursor_->SetPlaying(playing); }
  bool IsPlaying() const { return cursor_->IsPlaying(); }
  // A key of the editor, as the current picture or a shortcut of the page
  // takes it; false for a key the editor leaves alone.
  bool HandleEditorKey(int key, Qt::KeyboardModifiers modifiers) { return cursor_->HandleKey(key, modifiers); }
  QUndoStack& History() { return history_.Stack(); }

 signals:
  // A frame edit's text changed, by the user or by a move of its mark.
  void RangeEdited();
  // The cursor moved to another frame, by a key, a mark or a click.
  void CurrentFrameChanged(std::int64_t frame);
  // Space: play from the frame, or stop playing.
  void PlayToggled(std::int64_t from);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ConnectHandlers();
  FrameScale Scale() const { return FrameScale(run_().frames); }
  RangeMarks Marks() const;
  // The track's length, ticks and page for the frame count.
  void ApplyScale(const FrameScale& scale);
  void ShowEntryMarks();
  QString TimeOfFrame(const QString& frame_text) const;
  void ShowPicture(PictureLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture);

  void onMarkToggleClicked();
  void onRangeTrackScrolled();
  void onFrameLeft(QLineEdit* edit);
  void onFrameEdited(QLineEdit* edit);
  // A typed time in an edit becomes the number of its frame.
  void TakeTypedTime(QLineEdit* edit);
  // The mark goes where the edit's text puts it, or stays, the reason shown
  // beside the edit; false then.
  bool TakeTypedMark(QLineEdit* edit);
  // A text put there for the mark: nothing in it to refuse.
  void SetFrameText(QLineEdit* edit, const QString& text);
  QLabel* ProblemOf(const QLineEdit* edit) const;
  void ShowProblem(const QLineEdit* edit, const QString& problem);
  // A refusal keeps the lines it wraps to at the page's width, so that the
  // window's least height, which follows the widgets' least sizes but not
  // the lines a label wraps to, has room for them.
  void KeepProblemLines();
  bool Refused(const QLineEdit* edit) const { return !ProblemOf(edit)->text().isEmpty(); }
  // The text the edit's mark stands for: a refused text stands for the mark as it was.
  QString AcceptedText(const QLineEdit* edit) const;
  void UpdateWriteButton();
  // The thumb stands on the mark the mode moves.
  void PutThumbOnModeMark();

  void ConnectHistoryKeys();
  void SetMarkAtCurrent(bool start);

  // Undo and redo.
  RangeEdits Edits() const;
  void ApplyEdits(const RangeEdits& edits);
  void RecordEdits() { history_.Record(Edits()); }

  std::function<RangeRun()> run_ = [] { return RangeRun{}; };
  MarkRules mark_rules_;
  RangeHistory history_{[this](const RangeEdits& edits) { ApplyEdits(edits); }};
  // The pictures the range shows say it holds none: NEXT waits for another range.
  bool pictures_contradict_ = false;
  // Beside each frame edit: why its typed text cannot be used.
  QLabel* start_problem_ = nullptr;
  QLabel* end_problem_ = nullptr;
  // Members, not children: gone before the widgets they watch.
  std::unique_ptr<PictureCursor> cursor_;
  std::unique_ptr<SegmentControls> segment_controls_;
};
