// Page 2 as an editor: the current picture, the keys that move it and set
// the marks there, playing, the keys' help, and undo and redo.
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "util/error_box.h"
#include "rules/picture_description.h"
#include "pages/range_page.h"

// Sends the page's shortcuts to HandleEditorKey, so what a key does is decided there and not per
// shortcut. Call it once: a second set of the same shortcuts would make each key ambiguous, and Qt
// then no longer emits activated for it.
void RangePage::ConnectEditorKeys() {
  currentPicture->installEventFilter(this);
  currentPicture->setToolTip(KeysToolTip());
  rangeTrack->setToolTip(KeysToolTip());
  // Keys the edits and the track bar leave alone work anywhere on the page;
  // an edit takes its own typing first.
  const QList<QKeySequence> page_keys = {Qt::Key_I,
                                         Qt::Key_O,
                                         Qt::Key_Space,
                                         Qt::Key_F1,
                                         QKeySequence(Qt::SHIFT | Qt::Key_Left),
                                         QKeySequence(Qt::SHIFT | Qt::Key_Right)};
  for (const QKeySequence& keys : page_keys) {
    auto* shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, keys] {
      // Each sequence in the list is a single chord, so its first element is the whole of it:
      // Shift+Left splits into Key_Left and ShiftModifier.
      const QKeyCombination combination = keys[0];
      RunHandler(window(), [&] { HandleEditorKey(combination.key(), combination.keyboardModifiers()); });
    });
  }
  auto* undo = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(undo, &QShortcut::activated, this, [this] { RunHandler(window(), [&] { history_.Stack().undo(); }); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
  connect(redo, &QShortcut::activated, this, [this] { RunHandler(window(), [&] { history_.Stack().redo(); }); });
}

// Built anew for each key, so a changed frame count, rate or index counts at once. Until there is
// an index, the list of intra pictures is empty.
PictureLine RangePage::Line() const {
  const RangeRun run = run_();
  return {run.frames, run.rate, run.index ? splicery::IntraPictureNumbers(*run.index) : std::vector<std::uint32_t>{}};
}

bool RangePage::HandleEditorKey(int key, Qt::KeyboardModifiers modifiers) {
  const EditorKey action = ActOnKey(key, modifiers, current_, Line());
  switch (action.action) {
    case EditorAction::Move:
      // Playing is toggled off before the move, since ShowCurrentPicture would otherwise pull the
      // cursor to the next picture played. The flag itself changes only through ShowPlaying.
      if (playing_) emit PlayToggled(current_);
      MoveCurrent(action.picture);
      break;
    case EditorAction::SetStart:
      SetMarkAtCurrent(true);
      break;
    case EditorAction::SetEnd:
      SetMarkAtCurrent(false);
      break;
    case EditorAction::Play:
      emit PlayToggled(current_);
      break;
    case EditorAction::Help:
      ShowKeysHelp();
      break;
    case EditorAction::None:
      return false;
  }
  return true;
}

void RangePage::MoveCurrent(std::int64_t frame) {
  // The frame count itself is a valid place: with 250 frames, 300 is held at 250 and -5 at 0. The
  // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
  // allow.
  const std::int64_t held = std::clamp<std::int64_t>(frame, 0, std::max(run_().frames, 0));
  const bool moved = held != current_;
  current_ = held;
  ShowCursor();
  // Without a picture on show the signal goes out even if the cursor stayed, as when frame 0 is
  // set while already at 0.
  if (moved || currentPicture->Image().isNull()) emit CurrentFrameChanged(current_);
}

// The cursor's letter is the current picture's type, once the index names it.
void RangePage::ShowCursor() {
  const RangeRun run = run_();
  QString letter;
  // The cursor may stand one past the last picture, where the index has no entry to read a type
  // from.
  if (run.index && current_ < static_cast<std::int64_t>(run.index->pictures.size())) {
    letter = QChar::fromLatin1(splicery::PictureTypeLetter(run.index->pictures[current_].Type()));
  }
  try {
    // A frame the scale cannot place takes the cursor off the track; the caption below is still
    // set.
    rangeTrack->SetCursor(Scale().PositionOf(QString::number(current_)), letter);
  } catch (const splicery::ConversionError&) {
    rangeTrack->SetCursor(std::nullopt);
  }
  if (run.index) {
    currentPictureCaption->setText(
        PictureDescription(*run.index, static_cast<std::uint32_t>(current_), run.rate, run.frame_exact));
  } else {
    currentPictureCaption->setText(
        QStringLiteral("Picture %1  %2").arg(current_).arg(TimeOfFrame(QString::number(current_))));
  }
}

// A mark set past the other one takes the other one along: the marks meet.
void RangePage::SetMarkAtCurrent(bool start) {
  if (playing_) emit PlayToggled(current_);
  const QString frame = QString::number(current_);
  const int position = Scale().PositionOf(frame);
  if (start) {
    startFrameEdit->setText(frame);
    rangeTrack->SetSelStart(position);
    // With marks at 50 and 100, a start set at 120 passes the end, so both the end's text and its
    // mark go to 120.
    if (position > rangeTrack->SelEnd()) {
      endFrameEdit->setText(frame);
      rangeTrack->SetSelEnd(position);
    }
  } else {
    endFrameEdit->setText(frame);
    rangeTrack->SetSelEnd(position);
    if (position < rangeTrack->SelStart()) {
      startFrameEdit->setText(frame);
      rangeTrack->SetSelStart(position);
    }
  }
  // ToggleMode only flips, so it runs just when the mode differs; the thumb then moves the mark
  // set last.
  if (mark_rules_.EditingStart() != start) mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
  rangeTrack->SetPosition(position);
  UpdateWriteButton();
  // Recorded once, after both marks, so one undo also brings back a mark that was taken along.
  RecordEdits();
}

void RangePage::ShowKeysHelp() {
  // Built on first use and kept by the window; later calls only show it again and bring it to the
  // front.
  if (!keys_help_) {
    keys_help_ = new QDialog(window());
    keys_help_->setObjectName(QStringLiteral("keysHelp"));
    keys_help_->setWindowTitle(QStringLiteral("Keys"));
    auto* layout = new QVBoxLayout(keys_help_);
    auto* table = new QLabel(KeysHelpHtml(), keys_help_);
    table->setTextFormat(Qt::RichText);
    layout->addWidget(table);
  }
  keys_help_->show();
  keys_help_->raise();
}

void RangePage::ShowCurrentPicture(std::uint32_t number, const QImage& image) {
  // While playing, the picture leads the cursor. Otherwise the cursor leads, and a late picture is
  // dropped: 38 arriving when the cursor is already on 40 shows nothing.
  if (playing_) {
    current_ = number;
    ShowCursor();
  } else if (number != current_) {
    return;
  }
  currentPicture->SetImage(image);
}

void RangePage::ShowPlaying(bool playing) { playing_ = playing; }

RangeEdits RangePage::Edits() const {
  return {startFrameEdit->text(), endFrameEdit->text(), mark_rules_.EditingStart(), segments_.List(),
          segmentList->currentRow()};
}

// As the user left them: the marks where their texts put them, the thumb on the mode's mark.
void RangePage::ApplyEdits(const RangeEdits& edits) {
  // Setting a text from code does not emit textEdited, so onFrameEdited does not run and the marks
  // are placed explicitly below.
  startFrameEdit->setText(edits.start_text);
  endFrameEdit->setText(edits.end_text);
  rangeTrack->SetSelStart(Scale().PositionOf(edits.start_text));
  rangeTrack->SetSelEnd(Scale().PositionOf(edits.end_text));
  if (mark_rules_.EditingStart() != edits.editing_start) mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
  // Reads the marks, the mode and the edit's text, so it comes after all of them are restored.
  PutThumbOnModeMark();
  segments_.Replace(edits.segments);
  // A list with no chosen row reports -1, which is passed on as no row.
  ShowSegments(edits.segment_row >= 0 ? std::optional(edits.segment_row) : std::nullopt);
}
