#include "pages/range_page.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>

#include "util/error_box.h"

namespace {

// Empty while there is nothing to say; a refusal reads as one at a glance.
// Each has a line of its own under the edits, the width of the page, which
// an empty label keeps too: a refusal neither widens the window past the
// screen nor, unless it wraps, moves the controls below it.
QLabel* AddProblemLabel(QBoxLayout& lines, QWidget& page, const QString& name) {
  auto* problem = new QLabel(&page);
  problem->setObjectName(name);
  QPalette palette = problem->palette();
  palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
  problem->setPalette(palette);
  problem->setWordWrap(true);
  lines.addWidget(problem);
  return problem;
}

}  // namespace

RangePage::RangePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  writeButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  cursor_ = std::make_unique<PictureCursor>(
      PictureCursor::Widgets{this, currentPicture, currentPictureCaption, rangeTrack}, [this] { return run_(); },
      nullptr);
  segment_controls_ = std::make_unique<SegmentControls>(
      SegmentControls::Widgets{segmentList, addSourceButton, removeSegmentButton, moveUpButton, moveDownButton,
                               saveListButton, loadListButton},
      nullptr);
  auto* problem_lines = new QVBoxLayout();
  problem_lines->setSpacing(0);
  rangePageLayout->insertLayout(rangePageLayout->indexOf(FrameEdits) + 1, problem_lines);
  start_problem_ = AddProblemLabel(*problem_lines, *this, QStringLiteral("startFrameProblem"));
  end_problem_ = AddProblemLabel(*problem_lines, *this, QStringLiteral("endFrameProblem"));
  ConnectHandlers();
  ConnectHistoryKeys();
}

// Handlers reach into the children, which Qt destroys after this body.
RangePage::~RangePage() {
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
    pictures_contradict_ = false;
    emit RangeEdited();
  });
  connect(endFrameEdit, &QLineEdit::textChanged, this, [this] {
    endFrameTime->setText(TimeOfFrame(endFrameEdit->text()));
    pictures_contradict_ = false;
    emit RangeEdited();
  });
  // Only the user's typing moves a mark before the edit is left: a text set
  // from a mark's position already stands for it.
  connect(startFrameEdit, &QLineEdit::textEdited, this, [this] { onFrameEdited(startFrameEdit); });
  connect(endFrameEdit, &QLineEdit::textEdited, this, [this] { onFrameEdited(endFrameEdit); });
  // Leaving a frame edit runs its exit handler.
  startFrameEdit->installEventFilter(this);
  endFrameEdit->installEventFilter(this);
  connect(cursor_.get(), &PictureCursor::Moved, this, &RangePage::CurrentFrameChanged);
  connect(cursor_.get(), &PictureCursor::PlayToggled, this, &RangePage::PlayToggled);
  connect(cursor_.get(), &PictureCursor::MarkWanted, this, &RangePage::SetMarkAtCurrent);
  // Each change of the list is one step to undo; NEXT may go on once there is a list.
  connect(segment_controls_.get(), &SegmentControls::Changed, this, [this] {
    UpdateWriteButton();
    RecordEdits();
  });
}

void RangePage::ConnectHistoryKeys() {
  auto* undo = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(undo, &QShortcut::activated, this, [this] { RunHandler(window(), [&] { history_.Stack().undo(); }); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
  connect(redo, &QShortcut::activated, this, [this] { RunHandler(window(), [&] { history_.Stack().redo(); }); });
}

RangeMarks RangePage::Marks() const { return {rangeTrack->SelStart(), rangeTrack->SelEnd()}; }

QString RangePage::TimeOfFrame(const QString& frame_text) const {
  return MarkRules::TimeOfFrame(frame_text, run_().rate);
}

void RangePage::onRangePageShown() {
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(run_().frames));
  firstFrameTime->setText(TimeOfFrame(firstFrameLabel->text()));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  ApplyScale(scale);
  rangeTrack->SetSelEnd(scale.Maximum());
  rangeTrack->SetPosition(0);
  rangeTrack->SetSelStart(0);
  ShowEntryMarks();
  SetFrameText(startFrameEdit, firstFrameLabel->text());
  SetFrameText(endFrameEdit, lastFrameLabel->text());
  mark_rules_.StartOver();
  markToggleButton->setText(mark_rules_.ModeText());
  startFrameEdit->setFocus(Qt::TabFocusReason);
  pictures_contradict_ = false;
  cursor_->SetPlaying(false);
  cursor_->Move(0);
  history_.Restart(Edits());
  UpdateWriteButton();
}

void RangePage::ApplyFrameCount() {
  const std::int32_t count = run_().frames;
  const QString old_end = lastFrameLabel->text();
  if (old_end == QString::number(count)) return;
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(count));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  ApplyScale(scale);
  auto keep = [&](QLineEdit* edit, std::int32_t unreadable) {
    SetFrameText(edit, MarkRules::KeptFrameText(AcceptedText(edit), unreadable, old_end, count));
    return scale.PositionOf(edit->text());
  };
  const int start = keep(startFrameEdit, 0);
  const int end = keep(endFrameEdit, count);
  rangeTrack->SetSelStart(start);
  rangeTrack->SetSelEnd(end);
  rangeTrack->SetPosition(mark_rules_.EditingStart() ? start : end);
  ShowEntryMarks();
  // The frames count other pictures now: what was done before cannot be undone in them.
  history_.Restart(Edits());
  // Both counts show picture n at the one rate: the current picture keeps its
  // number, which is its time, but on the old end it stays on the end, as END does.
  cursor_->Move(MarkRules::KeptFrameText(QString::number(cursor_->Current()), 0, old_end, count).toLongLong());
  UpdateWriteButton();
}

void RangePage::ApplyScale(const FrameScale& scale) {
  rangeTrack->SetMaximum(scale.Maximum());
  rangeTrack->SetTickSpacing(scale.TickSpacing());
  rangeTrack->SetPageSize(scale.TickSpacing());
}

// An entry point's frame is taken in proportion to its place in the track's file.
void RangePage::ShowEntryMarks() {
  const RangeRun run = run_();
  const FrameScale scale(run.frames);
  std::vector<int> positions;
  for (const double fraction : run.entry_fractions) {
    positions.push_back(scale.PositionOf(QString::number(static_cast<qint64>(fraction * run.frames))));
  }
  rangeTrack->SetEntryMarks(std::move(positions));
}

std::optional<std::pair<int, int>> RangePage::PictureRange() const {
  return MarkRules::PictureRange(AcceptedText(startFrameEdit), AcceptedText(endFrameEdit));
}

void RangePage::onMarkToggleClicked() {
  mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
  PutThumbOnModeMark();
  RecordEdits();
}

void RangePage::PutThumbOnModeMark() {
  rangeTrack->SetPosition(mark_rules_.EditingStart() ? rangeTrack->SelStart() : rangeTrack->SelEnd());
  QLineEdit* edit = mark_rules_.EditingStart() ? startFrameEdit : endFrameEdit;
  bool whole = false;
  const qlonglong frame = AcceptedText(edit).trimmed().toLongLong(&whole);
  if (whole) cursor_->Move(frame);
}

// The thumb moves the mark the toggle chose, which cannot pass the other one.
void RangePage::onRangeTrackScrolled() {
  const ThumbMove move = mark_rules_.MoveThumb(Scale(), Marks(), rangeTrack->Position());
  if (move.thumb_back) rangeTrack->SetPosition(*move.thumb_back);
  if (move.start_text) {
    rangeTrack->SetSelStart(move.marks.start);
    SetFrameText(startFrameEdit, *move.start_text);
  }
  if (move.end_text) {
    rangeTrack->SetSelEnd(move.marks.end);
    SetFrameText(endFrameEdit, *move.end_text);
  }
  cursor_->Move(Scale().FrameText(rangeTrack->Position()).toLongLong());
  UpdateWriteButton();
  // A drag is one change, kept when the mouse lets go.
  if (!rangeTrack->isSliderDown()) RecordEdits();
}

void RangePage::UpdateWriteButton() {
  const bool range_writable = MarkRules::CanWrite(Marks(), run_().by_index) && !pictures_contradict_;
  const bool refused = Refused(startFrameEdit) || Refused(endFrameEdit);
  writeButton->setEnabled(!refused && !segment_controls_->HasMissingSource() && segments().NextMayGoOn(range_writable));
}

void RangePage::TakeTypedTime(QLineEdit* edit) {
  const std::optional<QString> frame = MarkRules::FrameOfTypedTime(edit->text(), run_().rate);
  if (frame) edit->setText(*frame);
}

// The band's end follows what is typed, as far as it names a frame yet.
void RangePage::onFrameEdited(QLineEdit* edit) {
  const QString text = MarkRules::FrameOfTypedTime(edit->text(), run_().rate).value_or(edit->text());
  const std::optional<int> position = MarkRules::TypedPosition(Scale(), text);
  if (!position) return;
  edit == startFrameEdit ? rangeTrack->SetSelStart(*position) : rangeTrack->SetSelEnd(*position);
  UpdateWriteButton();
}

// What was typed stays in the edit, used or not; a mark refused before may
// fit beside the one that moved.
void RangePage::onFrameLeft(QLineEdit* edit) {
  TakeTypedTime(edit);
  QLineEdit* other = edit == startFrameEdit ? endFrameEdit : startFrameEdit;
  if (TakeTypedMark(edit) && Refused(other)) TakeTypedMark(other);
  UpdateWriteButton();
  RecordEdits();
}

bool RangePage::TakeTypedMarks() {
  for (QLineEdit* edit : {startFrameEdit, endFrameEdit}) {
    if (edit->hasFocus()) onFrameLeft(edit);
  }
  return writeButton->isEnabled();
}

bool RangePage::TakeTypedMark(QLineEdit* edit) {
  const bool start = edit == startFrameEdit;
  const TypedMark mark = start ? MarkRules::TypedStart(Scale(), edit->text(), rangeTrack->SelEnd())
                               : MarkRules::TypedEnd(Scale(), edit->text(), rangeTrack->SelStart());
  ShowProblem(edit, mark.problem);
  const std::optional<int> position =
      mark.position ? mark.position : MarkRules::TypedPosition(Scale(), AcceptedText(edit));
  if (position) start ? rangeTrack->SetSelStart(*position) : rangeTrack->SetSelEnd(*position);
  if (start == mark_rules_.EditingStart()) PutThumbOnModeMark();
  return mark.position.has_value();
}

void RangePage::SetFrameText(QLineEdit* edit, const QString& text) {
  ShowProblem(edit, {});
  edit->setText(text);
}

QLabel* RangePage::ProblemOf(const QLineEdit* edit) const {
  return edit == startFrameEdit ? start_problem_ : end_problem_;
}

void RangePage::ShowProblem(const QLineEdit* edit, const QString& problem) {
  ProblemOf(edit)->setText(problem);
  KeepProblemLines();
}

void RangePage::KeepProblemLines() {
  const QMargins margins = rangePageLayout->contentsMargins();
  const int width = this->width() - margins.left() - margins.right();
  for (QLabel* problem : {start_problem_, end_problem_}) {
    // Empty, or before the page is laid out, a label asks for its one line.
    const bool wraps = !problem->text().isEmpty() && width > 0;
    problem->setMinimumHeight(wraps ? problem->heightForWidth(width) : 0);
  }
}

void RangePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) KeepProblemLines();
}

// The last recorded state holds only texts that were taken.
QString RangePage::AcceptedText(const QLineEdit* edit) const {
  if (!Refused(edit)) return edit->text();
  const RangeEdits& kept = history_.Recorded();
  return edit == startFrameEdit ? kept.start_text : kept.end_text;
}

// The focus leaves an edit also when its page is left by NEXT or Previous,
// so the writer reads texts that have been through the exit handler. Losing
// the focus to another window or a popup is not leaving the edit.
bool RangePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == startFrameEdit || watched == endFrameEdit)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      RunHandler(window(), [&] { onFrameLeft(watched == startFrameEdit ? startFrameEdit : endFrameEdit); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A range is added to the segment list by the index's pictures.
void RangePage::ShowIndexing() {
  indexStatus->setText(QStringLiteral("Indexing pictures..."));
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

// A range whose first picture comes after its last, or that shows none, holds nothing to write.
void RangePage::ShowPictures(const PreviewPicture& first, const PreviewPicture& last) {
  ShowPicture(firstPicture, firstPictureCaption, QStringLiteral("First picture"), first);
  ShowPicture(lastPicture, lastPictureCaption, QStringLiteral("Last picture"), last);
  pictures_contradict_ = !first.number || !last.number || *first.number > *last.number;
  UpdateWriteButton();
}

void RangePage::ShowPicture(PictureLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture) {
  image->SetImage(picture.image);
  if (!picture.number) {
    caption->setText(title + QStringLiteral(": none"));
    return;
  }
  const QString number = QString::number(*picture.number);
  caption->setText(QStringLiteral("%1: %2  %3").arg(title, number, TimeOfFrame(number)));
}

void RangePage::ClearPictures() {
  firstPicture->ClearImage();
  lastPicture->ClearImage();
  currentPicture->ClearImage();
  currentPictureCaption->clear();
  firstPictureCaption->setText(QStringLiteral("First picture"));
  lastPictureCaption->setText(QStringLiteral("Last picture"));
}

// A mark set past the other one takes the other one along: the marks meet.
void RangePage::SetMarkAtCurrent(bool start) {
  const QString frame = QString::number(cursor_->Current());
  const int position = Scale().PositionOf(frame);
  if (start) {
    SetFrameText(startFrameEdit, frame);
    rangeTrack->SetSelStart(position);
    if (position > rangeTrack->SelEnd()) {
      SetFrameText(endFrameEdit, frame);
      rangeTrack->SetSelEnd(position);
    }
  } else {
    SetFrameText(endFrameEdit, frame);
    rangeTrack->SetSelEnd(position);
    if (position < rangeTrack->SelStart()) {
      SetFrameText(startFrameEdit, frame);
      rangeTrack->SetSelStart(position);
    }
  }
  if (mark_rules_.EditingStart() != start) mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
  rangeTrack->SetPosition(position);
  UpdateWriteButton();
  RecordEdits();
}

RangeEdits RangePage::Edits() const {
  return {AcceptedText(startFrameEdit), AcceptedText(endFrameEdit), mark_rules_.EditingStart(), segments().List(),
          segment_controls_->ChosenRow()};
}

// As the user left them: the marks where their texts put them, the thumb on the mode's mark.
void RangePage::ApplyEdits(const RangeEdits& edits) {
  SetFrameText(startFrameEdit, edits.start_text);
  SetFrameText(endFrameEdit, edits.end_text);
  rangeTrack->SetSelStart(Scale().PositionOf(edits.start_text));
  rangeTrack->SetSelEnd(Scale().PositionOf(edits.end_text));
  if (mark_rules_.EditingStart() != edits.editing_start) mark_rules_.ToggleMode();
  markToggleButton->setText(mark_rules_.ModeText());
  PutThumbOnModeMark();
  segment_controls_->Restore(edits.segments, edits.segment_row);
  UpdateWriteButton();
}
