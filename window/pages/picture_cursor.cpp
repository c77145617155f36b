/*
 * Keeps the number of the current frame and turns keys into moves, marks, playing and help. Keys
 * come through an event filter on the picture or through shortcuts on the page; both ways end in
 * HandleKey, where ActOnKey decides what a key means. Move bounds the frame, Show brings the track
 * bar and the caption up to date, and the image itself arrives separately through ShowPicture.
 * Frame count, rate and index are asked for through run_ at each use, so none of them is kept
 * here.
 */
#include "pages/picture_cursor.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "bytes/engine_errors.h"
#include "editor/track_bar.h"
#include "rules/frame_scale.h"
#include "rules/mark_rules.h"
#include "rules/picture_description.h"
#include "util/error_box.h"
#include "util/picture_label.h"

PictureCursor::PictureCursor(const Widgets& widgets, std::function<RangeRun()> run, QObject* parent)
    : QObject(parent), widgets_(widgets), run_(std::move(run)) {
  widgets_.picture->installEventFilter(this);
  widgets_.picture->setToolTip(KeysToolTip());
  widgets_.track->setToolTip(KeysToolTip());
  AddPageKeys();
}

// The picture must still exist at this point, so the widgets have to outlive the cursor.
PictureCursor::~PictureCursor() { widgets_.picture->removeEventFilter(this); }

// Keys the edits and the track bar leave alone work anywhere on the page;
// an edit takes its own typing first.
void PictureCursor::AddPageKeys() {
  const QList<QKeySequence> page_keys = {Qt::Key_I,
                                         Qt::Key_O,
                                         Qt::Key_Space,
                                         Qt::Key_F1,
                                         QKeySequence(Qt::SHIFT | Qt::Key_Left),
                                         QKeySequence(Qt::SHIFT | Qt::Key_Right)};
  for (const QKeySequence& keys : page_keys) {
    // The page owns the shortcut, while the connection below ends with this object. The context
    // lets the key work with the focus on the page or on a child of it.
    auto* shortcut = new QShortcut(keys, widgets_.page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, keys] {
      const QKeyCombination combination = keys[0];
      RunHandler(widgets_.page->window(), [&] { HandleKey(combination.key(), combination.keyboardModifiers()); });
    });
  }
}

bool PictureCursor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widgets_.picture && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    bool taken = false;
    RunHandler(widgets_.page->window(), [&] { taken = HandleKey(key->key(), key->modifiers()); });
    // True keeps the key from the picture; a key HandleKey has no use for goes on to it.
    if (taken) return true;
  }
  return QObject::eventFilter(watched, event);
}

PictureLine PictureCursor::Line() const {
  const RangeRun run = run_();
  return {run.frames, run.rate, run.index ? splicery::IntraPictureNumbers(*run.index) : std::vector<std::uint32_t>{}};
}

bool PictureCursor::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  const EditorKey action = ActOnKey(key, modifiers, current_, Line());
  switch (action.action) {
    case EditorAction::Move:
      // Playing is toggled off before the move, because EditorPictures ignores a frame change
      // while it plays.
      if (playing_) emit PlayToggled(current_);
      Move(action.picture);
      break;
    // A mark is set at the picture shown, and playing goes on.
    case EditorAction::SetStart:
    case EditorAction::SetEnd:
      // True asks for the start mark, false for the end mark.
      emit MarkWanted(action.action == EditorAction::SetStart);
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

void PictureCursor::Move(std::int64_t frame) {
  // With 300 frames, 305 is held at 300 and -2 at 0. A negative count is taken as 0, which keeps
  // the clamp's bounds in order.
  const std::int64_t held = std::clamp<std::int64_t>(frame, 0, std::max(run_().frames, 0));
  const bool moved = held != current_;
  current_ = held;
  Show();
  // Without an image yet, Moved goes out even for an unchanged frame, so that the first picture is
  // asked for.
  if (moved || widgets_.picture->Image().isNull()) emit Moved(current_);
}

// The cursor's letter is the current picture's type, once the index names it.
void PictureCursor::Show() {
  const RangeRun run = run_();
  QString letter;
  // The cursor may stand at the frame count itself, beyond the index's last picture; the letter
  // then stays empty.
  if (run.index && current_ < static_cast<std::int64_t>(run.index->pictures.size())) {
    letter = QChar::fromLatin1(splicery::PictureTypeLetter(run.index->pictures[current_].Type()));
  }
  try {
    widgets_.track->SetCursor(FrameScale(run.frames).PositionOf(QString::number(current_)), letter);
  } catch (const splicery::ConversionError&) {
    // A frame the scale cannot convert leaves the track bar without a cursor.
    widgets_.track->SetCursor(std::nullopt);
  }
  if (run.index) {
    widgets_.caption->setText(
        PictureDescription(*run.index, static_cast<std::uint32_t>(current_), run.rate, run.frame_exact));
  } else {
    widgets_.caption->setText(QStringLiteral("Picture %1  %2")
                                  .arg(current_)
                                  .arg(MarkRules::TimeOfFrame(QString::number(current_), run.rate)));
  }
}

// During playing the arriving pictures lead the cursor, and no Moved is sent for them. Otherwise a
// late picture is dropped: with the cursor already on 41, picture 40 is not shown.
void PictureCursor::ShowPicture(std::uint32_t number, const QImage& image) {
  if (playing_) {
    current_ = number;
    Show();
  } else if (number != current_) {
    return;
  }
  widgets_.picture->SetImage(image);
}

void PictureCursor::ShowKeysHelp() {
  // Built at the first request and kept for later ones. show() does not block, so the page stays
  // usable beside it.
  if (!keys_help_) {
    keys_help_ = new QDialog(widgets_.page->window());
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
