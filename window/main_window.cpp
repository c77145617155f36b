#include "main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>

#include "banner_art.h"
#include "disc/disc_image.h"
#include "error_box.h"
#include "exact/exact_cut.h"
#include "faithful/facts_geometry.h"
#include "mpeg/frame_time_text.h"
#include "screen_scale.h"
#include "source_choice.h"
#include "splicery_version.h"
#include "stream_engine.h"

using splicery::EngineStatus;

namespace {

constexpr int kDesignFontPixels = 15;
constexpr int kChineseFontPixels = 17;
constexpr char kExactCutSetting[] = "ExactCut";

std::string PathOf(const QString& file_name) { return QFile::encodeName(file_name).toStdString(); }

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setObjectName(QStringLiteral("mainWindow"));
  // The form's texts leave the version's place open.
  setWindowTitle(windowTitle().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  versionLabel->setText(versionLabel->text().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  aboutText->setPlainText(aboutText->toPlainText().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  // File names are case-sensitive here, so each pattern comes in both cases.
  openDialog = new FileDialog(
      FileDialog::Purpose::Open,
      QStringLiteral("MPEG Files and Video CD Images (*.DAT *.MPG *.MPEG *.CUE *.TOC *.dat *.mpg *.mpeg *.cue "
                     "*.toc);;Video CD Images (*.CUE *.TOC *.cue *.toc);;All Files (*)"),
      this);
  openDialog->setObjectName(QStringLiteral("openDialog"));
  saveDialog = new FileDialog(FileDialog::Purpose::Save,
                              QStringLiteral("MPEG Files (*.MPG *.MPEG *.mpg *.mpeg);;All Files (*)"), this);
  saveDialog->setObjectName(QStringLiteral("saveDialog"));
  saveDialog->setDefaultSuffix(QStringLiteral("MPG"));

  // Pages change only through the wizard's buttons. The hidden tab bar would
  // still take Tab's turn at the end of the keyboard order, and keep it.
  pages->tabBar()->hide();
  pages->tabBar()->setFocusPolicy(Qt::NoFocus);
  bannerImage->setPixmap(BannerArt());
  cancelButton->setShortcut(Qt::Key_Escape);
  ApplyFonts();
  ApplyGlyphs();
  AcceptSourceDrops(*this);

  index_ = new BackgroundIndex(this);
  preview_ = new PicturePreview(this);
  host_ = std::make_unique<WindowEngineHost>(EngineFacingWidgets{analysisLog, writingLog, writeProgress, cancelButton});
  exactCutCheck->setChecked(QSettings().value(QLatin1String(kExactCutSetting), false).toBool());
  ConnectHandlers();

  const QScreen* screen = QGuiApplication::primaryScreen();
  ScaleToScreen(this, screen->logicalDotsPerInchY());
  move(screen->availableGeometry().center() - rect().center());
  startOver();
}

// Handlers reach into the children, which Qt destroys after this body; no
// signal of theirs may come back here then.
MainWindow::~MainWindow() {
  StopSourceReaders();
  startFrameEdit->removeEventFilter(this);
  endFrameEdit->removeEventFilter(this);
  pages->disconnect(this);
  sourceEdit->disconnect(this);
  targetEdit->disconnect(this);
}

void MainWindow::ApplyFonts() {
  QFont form_font = font();
  form_font.setPixelSize(kDesignFontPixels);
  setFont(form_font);

  // Traditional Chinese file names must render, not show as boxes.
  QFont chinese;
  chinese.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")});
  chinese.setPixelSize(kChineseFontPixels);
  for (QWidget* control : {static_cast<QWidget*>(sourceEdit), static_cast<QWidget*>(targetEdit),
                           static_cast<QWidget*>(sourceBrowseButton), static_cast<QWidget*>(targetBrowseButton)}) {
    control->setFont(chinese);
  }
}

void MainWindow::ApplyGlyphs() {
  nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  writeButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  doneButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
}

void MainWindow::ConnectHandlers() {
  auto handler = [this](void (MainWindow::*method)()) {
    return [this, method] { RunHandler(this, [&] { (this->*method)(); }); };
  };
  connect(sourceBrowseButton, &QToolButton::clicked, this, handler(&MainWindow::onSourceBrowseClicked));
  connect(targetBrowseButton, &QToolButton::clicked, this, handler(&MainWindow::onTargetBrowseClicked));
  connect(sourceEdit, &QLineEdit::textChanged, this, handler(&MainWindow::onPathEdited));
  connect(targetEdit, &QLineEdit::textChanged, this, handler(&MainWindow::onPathEdited));
  connect(nextButton, &QPushButton::clicked, this, handler(&MainWindow::onNextClicked));
  connect(previousButton, &QPushButton::clicked, this, handler(&MainWindow::onPreviousClicked));
  connect(writeButton, &QPushButton::clicked, this, handler(&MainWindow::onWriteClicked));
  connect(doneButton, &QPushButton::clicked, this, handler(&MainWindow::onDoneClicked));
  connect(markToggleButton, &QToolButton::clicked, this, handler(&MainWindow::onMarkToggleClicked));
  connect(rangeTrack, &TrackBar::Scrolled, this, handler(&MainWindow::onRangeTrackScrolled));
  connect(index_, &BackgroundIndex::Progress, this, &MainWindow::ShowIndexProgress);
  connect(index_, &BackgroundIndex::SectorCheckDone, this,
          [this](const QString& line) { host_->AppendLogLine(splicery::LogKind::Analysis, line.toStdString()); });
  connect(index_, &BackgroundIndex::Finished, this, &MainWindow::IndexFinished);
  connect(exactCutCheck, &QCheckBox::toggled, this, &MainWindow::ExactCutToggled);
  connect(preview_, &PicturePreview::Decoded, this, &MainWindow::ShowPictures);
  // The edits follow the marks too, so their changes cover every move.
  connect(startFrameEdit, &QLineEdit::textChanged, this, [this] {
    startFrameTime->setText(TimeOfFrame(startFrameEdit->text()));
    RequestPictures();
  });
  connect(endFrameEdit, &QLineEdit::textChanged, this, [this] {
    endFrameTime->setText(TimeOfFrame(endFrameEdit->text()));
    RequestPictures();
  });
  // Leaving a frame edit runs its exit handler.
  startFrameEdit->installEventFilter(this);
  endFrameEdit->installEventFilter(this);
  connect(pages, &QTabWidget::currentChanged, this, [this, show = handler(&MainWindow::onRangePageShown)] {
    if (pages->currentWidget() == rangePage) show();
  });
}

FrameScale MainWindow::Scale() const { return FrameScale(FrameCount()); }

std::int32_t MainWindow::FrameCount() const {
  if (!exactCutCheck->isChecked() || !index_->Index()) return facts.TotalFrames;
  return static_cast<std::int32_t>(index_->Index()->pictures.size());
}

void MainWindow::ApplyFrameCount() {
  const std::int32_t count = FrameCount();
  const QString old_end = lastFrameLabel->text();
  if (old_end == QString::number(count)) return;
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(count));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  rangeTrack->SetMaximum(scale.Maximum());
  rangeTrack->SetTickSpacing(scale.TickSpacing());
  rangeTrack->SetPageSize(scale.TickSpacing());
  auto keep = [&](QLineEdit* edit, std::int32_t unreadable) {
    edit->setText(MarkRules::KeptFrameText(edit->text(), unreadable, old_end, count));
    return scale.PositionOf(edit->text());
  };
  const int start = keep(startFrameEdit, 0);
  const int end = keep(endFrameEdit, count);
  rangeTrack->SetSelStart(start);
  rangeTrack->SetSelEnd(end);
  rangeTrack->SetPosition(markRules.EditingStart() ? start : end);
  ShowEntryMarks();
}

// An entry point's frame is taken in proportion to its place in the track's file.
void MainWindow::ShowEntryMarks() {
  std::vector<int> positions;
  if (sourceTrack) {
    const FrameScale scale = Scale();
    const std::int32_t count = FrameCount();
    for (const double fraction : sourceTrack->entry_fractions) {
      positions.push_back(scale.PositionOf(QString::number(static_cast<qint64>(fraction * count))));
    }
  }
  rangeTrack->SetEntryMarks(std::move(positions));
}

void MainWindow::ExactCutToggled(bool exact) {
  QSettings().setValue(QLatin1String(kExactCutSetting), exact);
  if (pages->currentWidget() != rangePage) return;
  ApplyFrameCount();
  RequestPictures();
}

QString MainWindow::TimeOfFrame(const QString& frame_text) const {
  return MarkRules::TimeOfFrame(frame_text, splicery::PictureRateOfCode(facts.FrameRateCode));
}

void MainWindow::startOver() {
  ReleaseFiles();
  pages->setCurrentWidget(sourcePage);
}

void MainWindow::onSourceBrowseClicked() {
  if (openDialog->Execute()) takeSource(openDialog->FileName());
  UpdateNext();
}

bool MainWindow::takeSource(const QString& file_name) {
  sourceTrack.reset();
  if (splicery::LooksLikeDiscImage(PathOf(file_name))) {
    sourceTrack = AskForTrack(this, file_name);
    if (!sourceTrack) {
      openDialog->SetFileName(QString());
      sourceEdit->clear();
      return false;
    }
  }
  openDialog->SetFileName(file_name);
  sourceEdit->setText(file_name);
  return true;
}

void MainWindow::onTargetBrowseClicked() {
  if (saveDialog->Execute()) targetEdit->setText(saveDialog->FileName());
  UpdateNext();
}

void MainWindow::onPathEdited() { UpdateNext(); }

void MainWindow::UpdateNext() {
  nextButton->setEnabled(!sourceEdit->text().isEmpty() && !targetEdit->text().isEmpty());
}

// The edits only show the choices; the files used are the dialogs' names.
void MainWindow::onNextClicked() {
  std::optional<splicery::OpenFiles> files = splicery::OpenSourceAndTarget(
      {PathOf(openDialog->FileName()), sourceTrack ? std::optional(sourceTrack->number) : std::nullopt},
      PathOf(saveDialog->FileName()), *host_);
  if (!files) return;
  preview_->Stop();
  index_->Clear();
  ClearPictures();
  sourceHandle = std::move(files->source);
  targetHandle = std::move(files->target);

  analysisLog->clear();
  EngineStatus analysed;
  try {
    analysed = splicery::AnalyzeSource(sourceHandle, facts, *host_);
  } catch (const splicery::PlatformError&) {
    ReleaseFiles();
    throw;
  }
  if (analysed != EngineStatus::Completed) {
    // The line that says why is on page 2, which the user does not get to see.
    ReleaseFiles();
    ShowErrorBox(this, host_->LastLine());
    return;
  }
  pages->setCurrentWidget(rangePage);
  StartIndex();
}

// Page 2 is up before the index: the range can be chosen meanwhile.
void MainWindow::StartIndex() {
  indexStatus->setText(QStringLiteral("Indexing pictures..."));
  index_->Start(*sourceHandle, splicery::GeometryOf(facts), facts.IsDat != 0);
}

void MainWindow::ShowIndexProgress(int percent) {
  indexStatus->setText(QStringLiteral("Indexing pictures: %1%").arg(percent));
}

void MainWindow::IndexFinished() {
  indexStatus->setText(QStringLiteral("%1 pictures indexed").arg(index_->Index()->pictures.size()));
  ApplyFrameCount();
  preview_->Start(*sourceHandle, facts, index_->Index());
  RequestPictures();
}

// Only frames that are whole numbers name a range to show.
void MainWindow::RequestPictures() {
  const auto range = MarkRules::PictureRange(startFrameEdit->text(), endFrameEdit->text());
  if (range) preview_->Request(range->first, range->second, exactCutCheck->isChecked());
}

void MainWindow::ShowPictures(const PreviewPicture& first, const PreviewPicture& last) {
  ShowPicture(firstPicture, firstPictureCaption, QStringLiteral("First picture"), first);
  ShowPicture(lastPicture, lastPictureCaption, QStringLiteral("Last picture"), last);
}

void MainWindow::ShowPicture(QLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture) {
  if (picture.image.isNull()) {
    image->clear();
  } else {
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

void MainWindow::StopSourceReaders() {
  preview_->Stop();
  index_->Stop();
}

void MainWindow::ClearPictures() {
  firstPicture->clear();
  lastPicture->clear();
  firstPictureCaption->setText(QStringLiteral("First picture"));
  lastPictureCaption->setText(QStringLiteral("Last picture"));
}

void MainWindow::ReleaseFiles() {
  // The index and the pictures read the source; they stop before it goes.
  preview_->Stop();
  index_->Clear();
  indexStatus->clear();
  ClearPictures();
  sourceHandle.reset();
  targetHandle = splicery::FileHandle();
}

void MainWindow::onPreviousClicked() {
  ReleaseFiles();
  pages->setCurrentWidget(sourcePage);
}

void MainWindow::onWriteClicked() {
  // The writer closes the source the index and the pictures read.
  StopSourceReaders();
  pages->setCurrentWidget(writePage);
  writingLog->clear();
  repaint();
  cancelButton->setEnabled(true);
  doneButton->setEnabled(false);

  EngineStatus written = EngineStatus::Completed;
  QString failure;
  writing_ = true;
  try {
    const splicery::CutRequest request{startFrameEdit->text().toStdString(), endFrameEdit->text().toStdString(),
                                       PathOf(saveDialog->FileName())};
    const auto write = exactCutCheck->isChecked() ? splicery::WriteExactCut : splicery::WriteCut;
    written = write(sourceHandle, targetHandle, facts, request, *host_);
  } catch (const splicery::PlatformError& error) {
    failure = QString::fromUtf8(error.what());
  }
  writing_ = false;
  if (!failure.isEmpty()) {
    // Nothing was written and both files are still open: the user can
    // correct the frames and press NEXT again.
    ShowErrorBox(this, failure);
    ReturnToPageTwo();
  }
  if (splicery::IsFatal(written)) AbandonWrite();
  if (pages->currentWidget() == writePage) {
    cancelButton->setEnabled(false);
    doneButton->setEnabled(true);
  }
  if (close_when_written_) close();
}

// The writer has closed both files after a fatal failure; the wizard starts over.
void MainWindow::AbandonWrite() {
  ShowErrorBox(this, host_->LastLine());
  pages->setCurrentWidget(sourcePage);
}

// Back to the range as the user left it, so without onRangePageShown.
void MainWindow::ReturnToPageTwo() {
  const QSignalBlocker keep_range(pages);
  pages->setCurrentWidget(rangePage);
  if (index_->Index()) {
    IndexFinished();
  } else {
    StartIndex();
  }
}

void MainWindow::onDoneClicked() {
  pages->setCurrentWidget(sourcePage);
  targetEdit->clear();
  saveDialog->SetFileName(QString());
  nextButton->setEnabled(false);
}

void MainWindow::onRangePageShown() {
  const FrameScale scale = Scale();
  lastFrameLabel->setText(QString::number(FrameCount()));
  firstFrameTime->setText(TimeOfFrame(firstFrameLabel->text()));
  lastFrameTime->setText(TimeOfFrame(lastFrameLabel->text()));
  rangeTrack->SetMaximum(scale.Maximum());
  rangeTrack->SetTickSpacing(scale.TickSpacing());
  rangeTrack->SetPageSize(scale.TickSpacing());
  rangeTrack->SetSelEnd(scale.Maximum());
  rangeTrack->SetPosition(0);
  rangeTrack->SetSelStart(0);
  ShowEntryMarks();
  startFrameEdit->setText(firstFrameLabel->text());
  endFrameEdit->setText(lastFrameLabel->text());
  markRules.StartOver();
  markToggleButton->setText(markRules.ModeText());
  startFrameEdit->setFocus(Qt::TabFocusReason);
}

void MainWindow::onMarkToggleClicked() {
  markRules.ToggleMode();
  markToggleButton->setText(markRules.ModeText());
}

// The thumb moves the mark chosen by markToggleButton, which cannot pass the other one.
void MainWindow::onRangeTrackScrolled() {
  const ThumbMove move =
      markRules.MoveThumb(Scale(), {rangeTrack->SelStart(), rangeTrack->SelEnd()}, rangeTrack->Position());
  if (move.thumb_back) rangeTrack->SetPosition(*move.thumb_back);
  if (move.start_text) {
    rangeTrack->SetSelStart(move.marks.start);
    startFrameEdit->setText(*move.start_text);
  }
  if (move.end_text) {
    rangeTrack->SetSelEnd(move.marks.end);
    endFrameEdit->setText(*move.end_text);
  }
  writeButton->setEnabled(MarkRules::CanWrite({rangeTrack->SelStart(), rangeTrack->SelEnd()}));
}

void MainWindow::onStartFrameLeft() {
  const TypedMark start = MarkRules::TypedStart(Scale(), startFrameEdit->text(), rangeTrack->SelEnd());
  if (start.corrected_text) startFrameEdit->setText(*start.corrected_text);
  rangeTrack->SetSelStart(start.position);
  rangeTrack->SetPosition(start.position);
}

void MainWindow::onEndFrameLeft() {
  const TypedMark end = MarkRules::TypedEnd(Scale(), endFrameEdit->text(), rangeTrack->SelStart());
  if (end.corrected_text) endFrameEdit->setText(*end.corrected_text);
  rangeTrack->SetSelEnd(end.position);
  rangeTrack->SetPosition(end.position);
}

// The focus leaves an edit also when its page is left by NEXT or Previous,
// so the writer reads texts that have been through the exit handler. Losing
// the focus to another window or a popup is not leaving the edit.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == startFrameEdit || watched == endFrameEdit)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      RunHandler(this, [&] { watched == startFrameEdit ? onStartFrameLeft() : onEndFrameLeft(); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A close asked for while the write holds the thread waits for its end.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (writing_) {
    close_when_written_ = true;
    event->ignore();
    return;
  }
  StopSourceReaders();
  QWidget::closeEvent(event);
}
