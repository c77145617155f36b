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

#include "rules/editor_keys.h"
#include "util/file_dialog.h"
#include "rules/frame_scale.h"
#include "index/picture_index.h"
#include "rules/mark_rules.h"
#include "mpeg/frame_time_text.h"
#include "util/picture_label.h"
#include "jobs/picture_preview.h"
#include "editor/range_history.h"
#include "rules/segment_list.h"
#include "ui_range_page.h"

// What the page reads of the run the main window holds, asked afresh each
// time, as the index and the exact cut choice change it.
struct RangeRun {
  std::int32_t frames = 0;  // the frames the range selector counts
  std::optional<splicery::PictureRate> rate;
  std::vector<double> entry_fractions;                  // a disc track's entry points
  std::shared_ptr<const splicery::PictureIndex> index;  // once read
  bool by_index = false;                                // the frames are the index's pictures
  bool frame_exact = false;                             // a cut encodes again up to the nearest I picture
};

class RangePage : public QWidget, public Ui::RangePage {
  Q_OBJECT

 public:
  explicit RangePage(QWidget* parent = nullptr);
  ~RangePage() override;

  void SetRun(std::function<RangeRun()> run) { run_ = std::move(run); }
  const MarkRules& markRules() const { return mark_rules_; }
  // Empty unless the user made a list: NEXT then writes the range.
  const SegmentList& segments() const { return segments_; }
  // Appends a segment and makes it the chosen row.
  void AddSegment(splicery::Segment segment);
  // The segment list's dialogs are the window's, so that the page holds only its controls.
  void CreateSegmentDialogs(QWidget* owner);

  // The page as it opens: the whole source, START mode, the start edit's focus.
  void onRangePageShown();
  // Puts the track and its end label on a new frame count, marks kept on
  // their frames; a mark at the old end stays at the end.
  void ApplyFrameCount();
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
  void GoToFrame(std::int64_t frame) { MoveCurrent(frame); }

  // The current picture: the frame the cursor stands on, and its picture
  // once decoded. While playing, each picture shown moves the cursor.
  std::int64_t CurrentFrame() const { return current_; }
  void ShowCurrentPicture(std::uint32_t number, const QImage& image);
  void ShowPlaying(bool playing);
  bool IsPlaying() const { return playing_; }
  // A key of the editor, as the current picture or a shortcut of the page
  // takes it; false for a key the editor leaves alone.
  bool HandleEditorKey(int key, Qt::KeyboardModifiers modifiers);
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
  void onStartFrameLeft();
  void onEndFrameLeft();
  void onFrameEdited(QLineEdit* edit);
  // A typed time in an edit becomes the number of its frame.
  void TakeTypedTime(QLineEdit* edit);
  TypedMark TypedMarkOf(QLineEdit* edit);
  void UpdateWriteButton();
  // The thumb stands on the mark the mode moves.
  void PutThumbOnModeMark();

  // The current picture and the keys, in range_page_editor.cpp.
  void ConnectEditorKeys();
  PictureLine Line() const;
  void MoveCurrent(std::int64_t frame);
  void ShowCursor();
  void SetMarkAtCurrent(bool start);
  void ShowKeysHelp();

  // Undo and redo, in range_page_editor.cpp.
  RangeEdits Edits() const;
  void ApplyEdits(const RangeEdits& edits);
  void RecordEdits() { history_.Record(Edits()); }

  // The segment list's controls, in range_page_segments.cpp.
  void ConnectSegmentHandlers();
  void ShowSegments(std::optional<int> chosen_row);
  void UpdateSegmentButtons();
  void onAddSourceClicked();
  void onRemoveSegmentClicked();
  void onMoveUpClicked();
  void onMoveDownClicked();
  void onSaveListClicked();
  void onLoadListClicked();

  std::function<RangeRun()> run_ = [] { return RangeRun{}; };
  MarkRules mark_rules_;
  RangeHistory history_{[this](const RangeEdits& edits) { ApplyEdits(edits); }};
  std::int64_t current_ = 0;
  bool playing_ = false;
  // The pictures the range shows say it holds none: NEXT waits for another range.
  bool pictures_contradict_ = false;
  QWidget* keys_help_ = nullptr;
  SegmentList segments_;
  FileDialog* segment_source_dialog_ = nullptr;
  FileDialog* cut_list_open_dialog_ = nullptr;
  FileDialog* cut_list_save_dialog_ = nullptr;
};
