// Page 2: the analysis log, the frame range on the track bar with its two
// frame edits, the pictures at the range's ends, the index's progress and
// the list of segments to write as one stream instead of the range.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "file_dialog.h"
#include "frame_scale.h"
#include "mark_rules.h"
#include "mpeg/frame_time_text.h"
#include "picture_preview.h"
#include "segment_list.h"
#include "ui_range_page.h"

// What the page reads of the run the main window holds, asked afresh each
// time, as the index and the exact cut choice change it.
struct RangeRun {
  std::int32_t frames = 0;  // the frames the range selector counts
  std::optional<splicery::PictureRate> rate;
  std::vector<double> entry_fractions;  // a disc track's entry points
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

 signals:
  // A frame edit's text changed, by the user or by a move of its mark.
  void RangeEdited();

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
  void ShowPicture(QLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture);

  void onMarkToggleClicked();
  void onRangeTrackScrolled();
  void onStartFrameLeft();
  void onEndFrameLeft();
  void UpdateWriteButton();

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
  SegmentList segments_;
  FileDialog* segment_source_dialog_ = nullptr;
  FileDialog* cut_list_open_dialog_ = nullptr;
  FileDialog* cut_list_save_dialog_ = nullptr;
};
