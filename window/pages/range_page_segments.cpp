// Page 2's segment list: sources added, rows removed and moved, the list
// saved and loaded as a cut list.
#include <QSignalBlocker>

#include "jobs/cut_list_file.h"
#include "util/error_box.h"
#include "pages/range_page.h"
#include "pages/track_choice.h"

namespace {

// Keeps segments_ as the one record of page 2's list, with the list widget rebuilt from it after
// each change. A button's click goes through RunHandler to its handler, which changes segments_
// and passes the row to choose next to ShowSegments; that refills the widget, sets the buttons and
// records the edit. Saving only reads segments_. CreateSegmentDialogs has to run before a source
// is added or a list is saved or loaded, since those handlers open the dialogs it creates.
constexpr char kCutListFilter[] = "Cut Lists (*.txt *.TXT);;All Files (*)";

}  // namespace

void RangePage::CreateSegmentDialogs(QWidget* owner) {
  segment_source_dialog_ = new FileDialog(FileDialog::Purpose::Open, SourceNameFilter(), owner);
  segment_source_dialog_->setObjectName(QStringLiteral("segmentSourceDialog"));
  cut_list_open_dialog_ = new FileDialog(FileDialog::Purpose::Open, QLatin1String(kCutListFilter), owner);
  cut_list_open_dialog_->setObjectName(QStringLiteral("cutListOpenDialog"));
  cut_list_save_dialog_ = new FileDialog(FileDialog::Purpose::Save, QLatin1String(kCutListFilter), owner);
  cut_list_save_dialog_->setObjectName(QStringLiteral("cutListSaveDialog"));
  cut_list_save_dialog_->setDefaultSuffix(QStringLiteral("txt"));
}

void RangePage::ConnectSegmentHandlers() {
  // The member pointer is copied into the returned lambda, which runs on a later click, when this
  // function and its parameter are gone.
  auto handler = [this](void (RangePage::*method)()) {
    return [this, method] { RunHandler(window(), [&] { (this->*method)(); }); };
  };
  connect(addSourceButton, &QToolButton::clicked, this, handler(&RangePage::onAddSourceClicked));
  connect(removeSegmentButton, &QToolButton::clicked, this, handler(&RangePage::onRemoveSegmentClicked));
  connect(moveUpButton, &QToolButton::clicked, this, handler(&RangePage::onMoveUpClicked));
  connect(moveDownButton, &QToolButton::clicked, this, handler(&RangePage::onMoveDownClicked));
  connect(saveListButton, &QToolButton::clicked, this, handler(&RangePage::onSaveListClicked));
  connect(loadListButton, &QToolButton::clicked, this, handler(&RangePage::onLoadListClicked));
  connect(segmentList, &QListWidget::currentRowChanged, this, [this] { UpdateSegmentButtons(); });
}

void RangePage::AddSegment(splicery::Segment segment) {
  segments_.Add(std::move(segment));
  // The last row becomes the chosen one: with three segments after the add, Count() - 1 is row 2.
  ShowSegments(segments_.Count() - 1);
}

// The rows are shown afresh after every change of the list, which is short;
// NEXT may go on once there is a list, whatever the range. Each change is
// one step to undo.
void RangePage::ShowSegments(std::optional<int> chosen_row) {
  {
    // Without the blocker, clear() and setCurrentRow() could emit currentRowChanged and run
    // UpdateSegmentButtons while the rows are being replaced. The buttons are set once below
    // instead, after the block has ended.
    const QSignalBlocker quiet(segmentList);
    segmentList->clear();
    segmentList->addItems(segments_.RowTexts());
    // No row to choose becomes -1, which Qt takes as no current row and UpdateSegmentButtons as
    // nothing to remove.
    segmentList->setCurrentRow(chosen_row.value_or(-1));
  }
  UpdateSegmentButtons();
  UpdateWriteButton();
  RecordEdits();
}

void RangePage::UpdateSegmentButtons() {
  const int row = segmentList->currentRow();
  removeSegmentButton->setEnabled(row >= 0);
  moveUpButton->setEnabled(segments_.CanMoveUp(row));
  moveDownButton->setEnabled(segments_.CanMoveDown(row));
  saveListButton->setEnabled(!segments_.IsEmpty());
}

void RangePage::onAddSourceClicked() {
  if (!segment_source_dialog_->Execute()) return;
  const std::optional<splicery::SourceChoice> source = SourceOfFile(window(), segment_source_dialog_->FileName());
  // No source, as when the user picks no track of a disc image, leaves the list as it was and
  // records no edit.
  if (source) AddSegment(SegmentList::WholeSource(*source));
}

void RangePage::onRemoveSegmentClicked() { ShowSegments(segments_.Remove(segmentList->currentRow())); }

void RangePage::onMoveUpClicked() { ShowSegments(segments_.MoveUp(segmentList->currentRow())); }

void RangePage::onMoveDownClicked() { ShowSegments(segments_.MoveDown(segmentList->currentRow())); }

void RangePage::onSaveListClicked() {
  if (!cut_list_save_dialog_->Execute()) return;
  const std::optional<QString> failure = WriteCutListFile(cut_list_save_dialog_->FileName(), segments_.List());
  if (failure) ShowErrorBox(window(), *failure);
}

// A list that cannot be read changes nothing.
void RangePage::onLoadListClicked() {
  if (!cut_list_open_dialog_->Execute()) return;
  std::variant<splicery::EditList, QString> read = ReadCutListFile(cut_list_open_dialog_->FileName());
  if (const auto* failure = std::get_if<QString>(&read)) {
    ShowErrorBox(window(), *failure);
    return;
  }
  segments_.Replace(std::get<splicery::EditList>(std::move(read)));
  // IsEmpty() is asked after Replace, so it speaks of the loaded list: one without segments
  // chooses no row, any other its first.
  ShowSegments(segments_.IsEmpty() ? std::nullopt : std::optional(0));
}
