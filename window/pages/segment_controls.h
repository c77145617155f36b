// Page 2's segment list as the user works it: sources added, rows removed
// and moved, the list saved and loaded as a cut list. The page records each
// change for undo and puts earlier lists back.
#pragma once

#include <QObject>
#include <optional>

#include "join/edit_list.h"
#include "rules/segment_list.h"
#include "util/file_dialog.h"

class QAbstractButton;
class QListWidget;
class QWidget;

class SegmentControls : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QListWidget* list = nullptr;
    QAbstractButton* add_source = nullptr;
    QAbstractButton* remove = nullptr;
    QAbstractButton* move_up = nullptr;
    QAbstractButton* move_down = nullptr;
    QAbstractButton* save = nullptr;
    QAbstractButton* load = nullptr;
  };

  SegmentControls(const Widgets& widgets, QObject* parent);

  const SegmentList& Segments() const { return segments_; }
  int ChosenRow() const;
  // A row names a file that was missing when the list was last shown: NEXT waits.
  bool HasMissingSource() const { return missing_source_; }
  // The dialogs are the window's, so that the page holds only its controls.
  void CreateDialogs(QWidget* owner);
  // Appends a segment and makes it the chosen row.
  void Add(splicery::Segment segment);
  // The source's picture rate, once analysed: its rows show times too.
  void KnowRate(const splicery::SourceChoice& source, splicery::PictureRate rate);
  // A list as undo or redo puts it back: no new change.
  void Restore(const splicery::EditList& list, int chosen_row);

 signals:
  // The user changed the list or the chosen row went with it.
  void Changed();

 private:
  QWidget* Window() const;
  void ReturnToWindow();
  void Show(std::optional<int> chosen_row);
  void ShowMissingSources();
  void UpdateButtons();
  void onAddSourceClicked();
  void onSaveListClicked();
  void onLoadListClicked();

  Widgets widgets_;
  SegmentList segments_;
  bool missing_source_ = false;
  FileDialog* source_dialog_ = nullptr;
  FileDialog* open_dialog_ = nullptr;
  FileDialog* save_dialog_ = nullptr;
};
