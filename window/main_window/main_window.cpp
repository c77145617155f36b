#include "main_window/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "exact/exact_cut.h"
#include "faithful/facts_geometry.h"
#include "jobs/overlap_finder_choice.h"
#include "pictures/group_reencoder.h"
#include "rules/indexed_range.h"
#include "splicery_version.h"
#include "stream_engine.h"
#include "util/banner_art.h"
#include "util/button_keys.h"
#include "util/error_box.h"
#include "util/screen_scale.h"
#include "util/stop_writing_question.h"

using splicery::EngineStatus;

namespace {

constexpr int kDesignFontPixels = 15;
constexpr char kExactCutSetting[] = "ExactCut";
constexpr char kFrameExactSetting[] = "FrameExactCut";

std::string PathOf(const QString& file_name) { return QFile::encodeName(file_name).toStdString(); }

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setObjectName(QStringLiteral("mainWindow"));
  // The form's texts leave the version's place open.
  setWindowTitle(windowTitle().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  versionLabel->setText(versionLabel->text().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  sourcePage->aboutText->setPlainText(sourcePage->aboutText->toPlainText().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  sourcePage->CreateDialogs(this);
  rangePage->CreateSegmentDialogs(this);

  // Pages change only through the wizard's buttons. The hidden tab bar would
  // still take Tab's turn at the end of the keyboard order, and keep it.
  pages->tabBar()->hide();
  pages->tabBar()->setFocusPolicy(Qt::NoFocus);
  bannerImage->setPixmap(BannerArt());
  ApplyFonts();
  LinkPageTabOrder();
  LetButtonsTakeSpace(*rangePage);
  GiveButtonKey(*rangePage->markToggleButton, QKeySequence(Qt::ALT | Qt::Key_S));

  index_ = new BackgroundIndex(this);
  preview_ = new PicturePreview(this);
  editor_ = new EditorPictures(*rangePage, this);
  host_ = std::make_unique<WindowEngineHost>(EngineFacingWidgets{rangePage->analysisLog, writePage->writingLog,
                                                                 writePage->writeProgress, writePage->cancelButton});
  join_ = new BackgroundJoin(*host_, this);
  rangePage->trimOverlapCheck->setEnabled(LinkedOverlapFinder() != nullptr);
  // A new user gets the clean cut; the command line's default stays the faithful one.
  rangePage->exactCutCheck->setChecked(QSettings().value(QLatin1String(kExactCutSetting), true).toBool());
  rangePage->frameExactCheck->setChecked(rangePage->exactCutCheck->isChecked() &&
                                         QSettings().value(QLatin1String(kFrameExactSetting), false).toBool());
  rangePage->SetRun([this] { return Run(); });
  ConnectHandlers();

  const QScreen* screen = QGuiApplication::primaryScreen();
  ScaleToScreen(this, screen->logicalDotsPerInchY());
  move(screen->availableGeometry().center() - rect().center());
  startOver();
}

// Handlers reach into the children, which Qt destroys after this body; no
// signal of theirs may come back here then. A join still running uses the
// engine host, which goes with this body.
MainWindow::~MainWindow() {
  delete join_;
  StopSourceReaders();
  delete editor_;
  pages->disconnect(this);
}

void MainWindow::ApplyFonts() {
  QFont form_font = font();
  form_font.setPixelSize(kDesignFontPixels);
  setFont(form_font);
}

// Each page orders its own controls; the window orders them once more across
// the pages, so that Tab goes round each page as it did on a single form.
// Each page's form orders its own controls; the pages follow one another.
void MainWindow::LinkPageTabOrder() {
  QWidget::setTabOrder(sourcePage->nextButton, rangePage->analysisLog);
  QWidget::setTabOrder(rangePage->writeButton, writePage->writingLog);
}

void MainWindow::ConnectHandlers() {
  auto handler = [this](void (MainWindow::*method)()) {
    return [this, method] { RunHandler(this, [&] { (this->*method)(); }); };
  };
  connect(sourcePage->nextButton, &QPushButton::clicked, this, handler(&MainWindow::onNextClicked));
  connect(rangePage->previousButton, &QPushButton::clicked, this, handler(&MainWindow::onPreviousClicked));
  connect(rangePage->writeButton, &QPushButton::clicked, this, handler(&MainWindow::onWriteClicked));
  connect(writePage->doneButton, &QPushButton::clicked, this, handler(&MainWindow::onDoneClicked));
  connect(rangePage->addRangeButton, &QToolButton::clicked, this, handler(&MainWindow::onAddRangeClicked));
  // Only a join lets Cancel's clicks through: the range's write keeps the thread and takes its own presses.
  connect(writePage->cancelButton, &QPushButton::clicked, join_, &BackgroundJoin::Break);
  connect(join_, &BackgroundJoin::Finished, this,
          [this](const JoinOutcome& outcome) { RunHandler(this, [&] { JoinFinished(outcome); }); });
  connect(index_, &BackgroundIndex::Progress, rangePage, &RangePage::ShowIndexProgress);
  connect(index_, &BackgroundIndex::SectorCheckDone, this,
          [this](const QString& line) { host_->AppendLogLine(splicery::LogKind::Analysis, line.toStdString()); });
  connect(index_, &BackgroundIndex::Finished, this, &MainWindow::IndexFinished);
  connect(rangePage->exactCutCheck, &QCheckBox::toggled, this, &MainWindow::onExactCutToggled);
  connect(rangePage->frameExactCheck, &QCheckBox::toggled, this, &MainWindow::onFrameExactToggled);
  connect(preview_, &PicturePreview::Decoded, rangePage, &RangePage::ShowPictures);
  connect(rangePage, &RangePage::RangeEdited, this, &MainWindow::RequestPictures);
  connect(pages, &QTabWidget::currentChanged, this, [this] {
    if (pages->currentWidget() == rangePage) RunHandler(this, [&] { rangePage->onRangePageShown(); });
  });
}

RangeRun MainWindow::Run() const {
  RangeRun run{FrameCount(),
               splicery::PictureRateOfCode(facts.FrameRateCode),
               {},
               index_->Index(),
               rangePage->exactCutCheck->isChecked(),
               RangeEnds() == CutEnds::FrameExact};
  const std::optional<ChosenTrack>& track = sourcePage->sourceTrack;
  if (track) run.entry_fractions = track->entry_fractions;
  return run;
}

// By the index, the last picture's number: pictures count from 0.
std::int32_t MainWindow::FrameCount() const {
  if (!rangePage->exactCutCheck->isChecked() || !index_->Index()) return facts.TotalFrames;
  return std::max<std::int32_t>(static_cast<std::int32_t>(index_->Index()->pictures.size()) - 1, 0);
}

// A frame-exact cut counts the index's pictures as the exact cut does.
void MainWindow::onFrameExactToggled(bool frame_exact) {
  QSettings().setValue(QLatin1String(kFrameExactSetting), frame_exact);
  if (frame_exact && !rangePage->exactCutCheck->isChecked()) {
    rangePage->exactCutCheck->setChecked(true);
    return;
  }
  if (pages->currentWidget() == rangePage) RequestPictures();
}

CutEnds MainWindow::RangeEnds() const {
  if (!rangePage->exactCutCheck->isChecked()) return CutEnds::Faithful;
  return rangePage->frameExactCheck->isChecked() ? CutEnds::FrameExact : CutEnds::Exact;
}

void MainWindow::onExactCutToggled(bool exact) {
  QSettings().setValue(QLatin1String(kExactCutSetting), exact);
  if (!exact) rangePage->frameExactCheck->setChecked(false);
  if (pages->currentWidget() != rangePage) return;
  rangePage->ApplyFrameCount();
  RequestPictures();
}

void MainWindow::startOver() {
  ReleaseFiles();
  pages->setCurrentWidget(sourcePage);
}

// The files used are the dialogs' names, which what is typed in the edits sets too.
void MainWindow::onNextClicked() {
  if (!sourcePage->MayReplaceTarget()) return;
  new_target_.Creating(PathOf(sourcePage->saveDialog->FileName()));
  std::optional<splicery::OpenFiles> files = OpenRunFiles();
  if (!files) return;
  preview_->Stop();
  editor_->Stop();
  index_->Clear();
  rangePage->ClearPictures();
  sourceHandle = std::move(files->source);
  targetHandle = std::move(files->target);

  rangePage->analysisLog->clear();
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
  if (const auto rate = splicery::PictureRateOfCode(facts.FrameRateCode))
    rangePage->KnowSourceRate(CurrentSource(), *rate);
  pages->setCurrentWidget(rangePage);
  StartIndex();
}

// Page 2 is up before the index: the range can be chosen meanwhile.
void MainWindow::StartIndex() {
  rangePage->ShowIndexing();
  index_->Start(*sourceHandle, splicery::GeometryOf(facts), facts.IsDat != 0);
}

void MainWindow::IndexFinished() {
  rangePage->ShowIndexed(index_->Index()->pictures.size());
  rangePage->ApplyFrameCount();
  preview_->Start(*sourceHandle, facts, index_->Index());
  editor_->Start(*sourceHandle, facts, index_->Index());
  RequestPictures();
}

// Only frames that are whole numbers name a range to show.
void MainWindow::RequestPictures() {
  const auto range = rangePage->PictureRange();
  if (range) preview_->Request(range->first, range->second, RangeEnds());
}

void MainWindow::StopSourceReaders() {
  preview_->Stop();
  editor_->Stop();
  index_->Stop();
}

void MainWindow::ReleaseFiles() {
  // The index and the pictures read the source; they stop before it goes.
  preview_->Stop();
  editor_->Stop();
  index_->Clear();
  rangePage->ClearIndexStatus();
  rangePage->ClearPictures();
  sourceHandle.reset();
  targetHandle = splicery::FileHandle();
  new_target_.RemoveIfUnwritten();
}

// A range other than the whole names the next target.
void MainWindow::KeepRangeForTargetName() {
  const std::optional<std::pair<int, int>> range = rangePage->PictureRange();
  const bool whole = range && range->first == 0 && range->second == FrameCount();
  sourcePage->rangeForName = whole ? std::nullopt : range;
}

void MainWindow::onPreviousClicked() {
  KeepRangeForTargetName();
  ReleaseFiles();
  pages->setCurrentWidget(sourcePage);
}

// A file the user agreed to replace keeps its bytes until the write begins,
// so that going back or quitting before it leaves the file whole.
std::optional<splicery::OpenFiles> MainWindow::OpenRunFiles() {
  return splicery::OpenSourceAndTarget(CurrentSource(), PathOf(sourcePage->saveDialog->FileName()), *host_,
                                       splicery::ExistingTarget::KeptUntilWritten);
}

splicery::SourceChoice MainWindow::CurrentSource() const {
  const std::optional<ChosenTrack>& track = sourcePage->sourceTrack;
  return {PathOf(sourcePage->openDialog->FileName()), track ? std::optional(track->number) : std::nullopt};
}

void MainWindow::onWriteClicked() {
  // NEXT's accelerator leaves the focus in a frame edit, whose text may be refused.
  if (!rangePage->TakeTypedMarks()) return;
  if (!rangePage->segments().IsEmpty()) {
    StartJoin();
    return;
  }
  // The writer closes the source the index and the pictures read.
  StopSourceReaders();
  pages->setCurrentWidget(writePage);
  writePage->ShowWriting();

  EngineStatus written = EngineStatus::Completed;
  QString failure;
  writing_ = true;
  try {
    const splicery::CutRequest request{rangePage->startFrameEdit->text().toStdString(),
                                       rangePage->endFrameEdit->text().toStdString(),
                                       PathOf(sourcePage->saveDialog->FileName())};
    // The background index serves the exact cut once it is whole; the write reads one itself otherwise.
    const std::shared_ptr<const splicery::PictureIndex> index = index_->Index();
    if (!rangePage->exactCutCheck->isChecked()) {
      written = splicery::WriteCut(sourceHandle, targetHandle, facts, request, *host_);
    } else if (rangePage->frameExactCheck->isChecked()) {
      written = splicery::WriteFrameExactCut(sourceHandle, targetHandle, facts, request, index.get(),
                                             &splicery::ReencodeGroup, *host_);
    } else if (index) {
      written = splicery::WriteExactCut(sourceHandle, targetHandle, facts, request, *index, *host_);
    } else {
      written = splicery::WriteExactCut(sourceHandle, targetHandle, facts, request, *host_);
    }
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
  if (pages->currentWidget() == writePage) ShowWriteEnded(written);
  if (close_when_written_) close();
}

// The writer has closed both files after a fatal failure; the wizard starts over.
void MainWindow::AbandonWrite() {
  new_target_.RemoveIfUnwritten();
  ShowErrorBox(this, host_->LastLine());
  pages->setCurrentWidget(sourcePage);
}

// The writer has closed the target: one it stopped before the first byte of goes.
void MainWindow::ShowWriteEnded(EngineStatus written) {
  new_target_.RemoveIfUnwritten();
  host_->ShowProgress();
  writePage->ShowWritten(written);
}

// Back to the range as the user left it, so without the page's show handler.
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
  KeepRangeForTargetName();
  pages->setCurrentWidget(sourcePage);
  sourcePage->ForgetTarget();
}

// A close asked for during a write asks first: Yes breaks the write as Cancel
// does and the window closes at its end; No writes on.
bool MainWindow::MayCloseNow() {
  if (!writing_) return true;
  if (close_when_written_ || stop_question_open_) return false;
  stop_question_open_ = true;
  const bool stop = AskToStopWriting(this);
  stop_question_open_ = false;
  // A join may have ended while the question was open.
  if (!stop || !writing_) return stop;
  close_when_written_ = true;
  if (join_->IsRunning()) {
    join_->Break();
  } else {
    host_->RequestBreak();
  }
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!MayCloseNow()) {
    event->ignore();
    return;
  }
  ReleaseFiles();
  QWidget::closeEvent(event);
}

void MainWindow::onAddRangeClicked() {
  const std::shared_ptr<const splicery::PictureIndex> index = index_->Index();
  const std::optional<std::pair<int, int>> frames = rangePage->PictureRange();
  std::optional<IndexedRange> pictures;
  if (index && frames && sourceHandle) {
    pictures = rangePage->exactCutCheck->isChecked()
                   ? ExactIndexedRange(*index, frames->first, frames->second)
                   : FaithfulIndexedRange(*sourceHandle, facts, *index, frames->first, frames->second);
  }
  if (!pictures) {
    ShowErrorBox(this, QStringLiteral("The range from START to END holds no whole picture"));
    return;
  }
  rangePage->AddSegment(SegmentList::RangeSegment(CurrentSource(), pictures->first, pictures->last));
}

// The join opens every source itself, this run's among them, and creates
// the target: the window lets both go first.
void MainWindow::StartJoin() {
  StopSourceReaders();
  sourceHandle.reset();
  targetHandle = splicery::FileHandle();
  pages->setCurrentWidget(writePage);
  writePage->ShowWriting();
  writing_ = true;
  const splicery::FindOverlapFunction finder = LinkedOverlapFinder();
  const splicery::ReencodeFunction reencode = RangeEnds() == CutEnds::FrameExact ? &splicery::ReencodeGroup : nullptr;
  join_->Start(rangePage->segments().List(), PathOf(sourcePage->saveDialog->FileName()),
               {rangePage->trimOverlapCheck->isChecked() && finder != nullptr, finder, reencode});
}

// As the range's write ends: a join that wrote nothing returns to page 2,
// a fatal one starts the wizard over.
void MainWindow::JoinFinished(const JoinOutcome& outcome) {
  writing_ = false;
  if (!outcome.failure.isEmpty()) {
    ShowErrorBox(this, outcome.failure);
    ReturnAfterFailedJoin();
  } else if (splicery::IsFatal(outcome.status)) {
    AbandonWrite();
  }
  if (pages->currentWidget() == writePage) ShowWriteEnded(outcome.status);
  if (close_when_written_) close();
}

// Page 2 needs the files the join was given back; when they cannot be had
// again, the wizard starts over.
void MainWindow::ReturnAfterFailedJoin() {
  std::optional<splicery::OpenFiles> files = OpenRunFiles();
  if (!files) {
    AbandonWrite();
    return;
  }
  sourceHandle = std::move(files->source);
  targetHandle = std::move(files->target);
  ReturnToPageTwo();
}
