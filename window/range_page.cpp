/*
 * Keeps the two frame edits, the range track's marks and the time labels of page 2 in step.
 * Scrolling the thumb goes through mark_rules_ to the marks and then the texts; a typed frame goes
 * the other way, when the focus leaves its edit. FrameScale turns frame texts into track
 * positions, and run_ supplies the frame count, rate and entry points. onRangePageShown starts the
 * range over, while ApplyFrameCount fits the present one to a new count. The rest shows the
 * indexing state and the first and last pictures.
 */
#include "range_page.h"

#include <QFocusEvent>
#include <QStyle>

#include "error_box.h"

RangePage::RangePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  writeButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ConnectHandlers();
  ConnectSegmentHandlers();
  UpdateSegmentButtons();
}

// Handlers reach into the children, which Qt destroys after this body.
RangePage::~RangePage() {
  // The filter is removed along with the connections, so that a focus or text change during the
  // children's destruction does not reach a page already partly destroyed.
  startFrameEdit->removeEventFilter(this);
  endFrameEdit->removeEventFilter(this);
  startFrameEdit->disconnect(this);
  endFrameEdit->disconnect(this);
}

void RangePage::ConnectHandlers() {
  auto handler = [this](void (RangePage::*method)()) {
    return [this, method] { RunHandler(window(), [&] { (this->*method)(); }); };
  };
  connect(markToggleButton, &QToolButton::clicked, this, handler(&RangePage::onMarkToggleClicked));
  connect(rangeTrack, &TrackBar::Scrolled, this, handler(&RangePage::onRangeTrackScrolled));
  // The edits follow the marks too, so their changes cover every move.
  connect(startFrameEdit, &QLineEdit::textChanged, this, [this] {
    startFrameTime->setText(TimeOfFrame(startFrameEdit->text()));
    emit RangeEdited();
  });
  connect(endFrameEdit, &QLineEdit::textChanged, this, [this] {
    endFrameTime->setText(TimeOfFrame(endFrameEdit->text()));
    emit RangeEdited();
  });
  // Leaving a frame edit runs its exit handler.
  startFrameEdit->installEventFilter(this);
  endFrameEdit->installEventFilter(this);
}

RangeMarks RangePage::Marks() const { return {rangeTrack->SelStart(), rangeTrack->SelEnd()}; }

QString RangePage::TimeOfFrame(const QString& frame_text) const {
  // The rate is asked of run_ at each call, so a rate that becomes known later is used from the
  // next text change on.
  return MarkRules::TimeOfFrame(frame_text, run_().rate);
}

void RangePage::onRangePageShown() {
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(run_().frames));
  firstFrameTime->setText(TimeOfFrame(firstFrameLabel->text()));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  // The scale comes before the marks, whose positions are counted on it.
  ApplyScale(scale);
  rangeTrack->SetSelEnd(scale.Maximum());
  rangeTrack->SetPosition(0);
  rangeTrack->SetSelStart(0);
  ShowEntryMarks();
  startFrameEdit->setText(firstFrameLabel->text());
  endFrameEdit->setText(lastFrameLabel->text());
  mark_rules_.StartOver();
  markToggleButton->setText(mark_rules_.ModeText());
  // A line edit that gets the focus with the Tab reason selects its text, so the first key typed
  // replaces the frame number.
  startFrameEdit->setFocus(Qt::TabFocusReason);
}

void RangePage::ApplyFrameCount() {
  const std::int32_t count = run_().frames;
  // Read before the label is overwritten: the old end is needed both to see whether the count
  // changed and, in `keep`, to fit the edits' texts to the new one.
  const QString old_end = lastFrameLabel->text();
  // An unchanged count returns here, leaving the texts, marks and thumb where the user put them.
  if (old_end == QString::number(count)) return;
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(count));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  ApplyScale(scale);
  auto keep = [&](QLineEdit* edit, std::int32_t unreadable) {
    edit->setText(MarkRules::KeptFrameText(edit->text(), unreadable, old_end, count));
    return scale.PositionOf(edit->text());
  };
  const int start = keep(startFrameEdit, 0);
  const int end = keep(endFrameEdit, count);
  rangeTrack->SetSelStart(start);
  rangeTrack->SetSelEnd(end);
  // The thumb goes to the mark that the toggle has it move, so the next scroll starts from there.
  rangeTrack->SetPosition(mark_rules_.EditingStart() ? start : end);
  ShowEntryMarks();
}

void RangePage::ApplyScale(const FrameScale& scale) {
  rangeTrack->SetMaximum(scale.Maximum());
  rangeTrack->SetTickSpacing(scale.TickSpacing());
  // A page step is one tick long, so paging moves the thumb by the distance between ticks.
  rangeTrack->SetPageSize(scale.TickSpacing());
}

// An entry point's frame is taken in proportion to its place in the track's file.
void RangePage::ShowEntryMarks() {
  // One copy of the run serves the whole loop, so the scale and the frames computed from the
  // fractions rest on the same count.
  const RangeRun run = run_();
  const FrameScale scale(run.frames);
  std::vector<int> positions;
  for (const double fraction : run.entry_fractions) {
    // The cast drops the part after the point: a fraction of 0.25 in 1001 frames gives 250.25, so
    // frame 250. PositionOf takes a frame as text, as the edits hold it.
    positions.push_back(scale.PositionOf(QString::number(static_cast<qint64>(fraction * run.frames))));
  }
  rangeTrack->SetEntryMarks(std::move(positions));
}

std::optional<std::pair<int, int>> RangePage::PictureRange() const {
  // The pictures are read from the edits' texts, not from the track's marks, so a number still
  // being typed counts before its exit handler has run.
  return MarkRules::PictureRange(startFrameEdit->text(), endFrameEdit->text());
}

void RangePage::onMarkToggleClicked() {
  mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
}

// The thumb moves the mark the toggle chose, which cannot pass the other one.
void RangePage::onRangeTrackScrolled() {
  const ThumbMove move = mark_rules_.MoveThumb(Scale(), Marks(), rangeTrack->Position());
  // MoveThumb fills in only what has to change. A position in thumb_back is put on the thumb, and
  // a mark is moved only when its new text is given.
  if (move.thumb_back) rangeTrack->SetPosition(*move.thumb_back);
  if (move.start_text) {
    // The mark moves before its text, because setText() emits RangeEdited through textChanged and
    // a listener that asks Marks() should find the new value.
    rangeTrack->SetSelStart(move.marks.start);
    startFrameEdit->setText(*move.start_text);
  }
  if (move.end_text) {
    rangeTrack->SetSelEnd(move.marks.end);
    endFrameEdit->setText(*move.end_text);
  }
  UpdateWriteButton();
}

// Judged by the track's marks, not the edits' texts, so callers move the marks first.
void RangePage::UpdateWriteButton() { writeButton->setEnabled(segments_.NextMayGoOn(MarkRules::CanWrite(Marks()))); }

void RangePage::onStartFrameLeft() {
  // The typed start is judged together with the end mark's position. The text is replaced only
  // when a corrected one comes back; the mark and the thumb move either way.
  const TypedMark start = MarkRules::TypedStart(Scale(), startFrameEdit->text(), rangeTrack->SelEnd());
  if (start.corrected_text) startFrameEdit->setText(*start.corrected_text);
  rangeTrack->SetSelStart(start.position);
  rangeTrack->SetPosition(start.position);
}

void RangePage::onEndFrameLeft() {
  const TypedMark end = MarkRules::TypedEnd(Scale(), endFrameEdit->text(), rangeTrack->SelStart());
  if (end.corrected_text) endFrameEdit->setText(*end.corrected_text);
  rangeTrack->SetSelEnd(end.position);
  rangeTrack->SetPosition(end.position);
}

// The focus leaves an edit also when its page is left by NEXT or Previous,
// so the writer reads texts that have been through the exit handler. Losing
// the focus to another window or a popup is not leaving the edit.
bool RangePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == startFrameEdit || watched == endFrameEdit)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // A conditional expression picks the handler, as the test above has left only the two edits
      // as possible senders.
      RunHandler(window(), [&] { watched == startFrameEdit ? onStartFrameLeft() : onEndFrameLeft(); });
    }
  }
  // The event is passed on rather than consumed, so the edit still does its own work on losing the
  // focus.
  return QWidget::eventFilter(watched, event);
}

// A range is added to the segment list by the index's pictures.
void RangePage::ShowIndexing() {
  indexStatus->setText(QStringLiteral("Indexing pictures..."));
  // Adding a range stays disabled from here until ShowIndexed; progress reports change only the
  // text.
  addRangeButton->setEnabled(false);
}

void RangePage::ShowIndexProgress(int percent) {
  indexStatus->setText(QStringLiteral("Indexing pictures: %1%").arg(percent));
}

void RangePage::ShowIndexed(std::size_t pictures) {
  indexStatus->setText(QStringLiteral("%1 pictures indexed").arg(pictures));
  addRangeButton->setEnabled(true);
}

void RangePage::ClearIndexStatus() {
  indexStatus->clear();
  addRangeButton->setEnabled(false);
}

void RangePage::ShowPictures(const PreviewPicture& first, const PreviewPicture& last) {
  ShowPicture(firstPicture, firstPictureCaption, QStringLiteral("First picture"), first);
  ShowPicture(lastPicture, lastPictureCaption, QStringLiteral("Last picture"), last);
}

void RangePage::ShowPicture(QLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture) {
  // The image and the number are tested apart: a picture with a number but no image still gets its
  // caption, over an empty label.
  if (picture.image.isNull()) {
    image->clear();
  } else {
    // The picture is fitted inside the label's contents with its proportions kept: 352 by 288 in a
    // space of 176 by 176 becomes 176 by 144. It is scaled for the label's size at this moment,
    // and a later resize does not scale it again.
    image->setPixmap(QPixmap::fromImage(
        picture.image.scaled(image->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  if (!picture.number) {
    caption->setText(title + QStringLiteral(": none"));
    return;
  }
  const QString number = QString::number(*picture.number);
  caption->setText(QStringLiteral("%1: %2  %3").arg(title, number, TimeOfFrame(number)));
}

void RangePage::ClearPictures() {
  firstPicture->clear();
  lastPicture->clear();
  // The captions go back to their bare titles, unlike ShowPicture, which adds ": none" for a
  // picture without a number.
  firstPictureCaption->setText(QStringLiteral("First picture"));
  lastPictureCaption->setText(QStringLiteral("Last picture"));
}
