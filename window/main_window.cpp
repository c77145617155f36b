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

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setObjectName(QStringLiteral("Form1"));
  // The form's texts leave the version's place open.
  setWindowTitle(windowTitle().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  Label5->setText(Label5->text().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  Memo3->setPlainText(Memo3->toPlainText().arg(QStringLiteral(SPLICERY_SHORT_VERSION)));
  // File names are case-sensitive here, so each pattern comes in both cases.
  OpenDialog1 = new FileDialog(
      FileDialog::Purpose::Open,
      QStringLiteral("MPEG Files and Video CD Images (*.DAT *.MPG *.MPEG *.CUE *.TOC *.dat *.mpg *.mpeg *.cue "
                     "*.toc);;Video CD Images (*.CUE *.TOC *.cue *.toc);;All Files (*)"),
      this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  SaveDialog1 = new FileDialog(FileDialog::Purpose::Save,
                               QStringLiteral("MPEG Files (*.MPG *.MPEG *.mpg *.mpeg);;All Files (*)"), this);
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->setDefaultSuffix(QStringLiteral("MPG"));

  // Pages change only through the wizard's buttons. The hidden tab bar would
  // still take Tab's turn at the end of the keyboard order, and keep it.
  PageControl1->tabBar()->hide();
  PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
  Image1->setPixmap(BannerArt());
  BitBtn4->setShortcut(Qt::Key_Escape);
  ApplyFonts();
  ApplyGlyphs();
  AcceptSourceDrops(*this);

  index_ = new BackgroundIndex(this);
  preview_ = new PicturePreview(this);
  host_ = std::make_unique<WindowEngineHost>(EngineFacingWidgets{Memo1, Memo2, ProgressBar1, BitBtn4});
  ExactCut->setChecked(QSettings().value(QLatin1String(kExactCutSetting), false).toBool());
  ConnectHandlers();

  const QScreen* screen = QGuiApplication::primaryScreen();
  ScaleToScreen(this, screen->logicalDotsPerInchY());
  move(screen->availableGeometry().center() - rect().center());
  FormCreate();
}

// Handlers reach into the children, which Qt destroys after this body; no
// signal of theirs may come back here then.
TForm1::~TForm1() {
  StopSourceReaders();
  Edit3->removeEventFilter(this);
  Edit4->removeEventFilter(this);
  PageControl1->disconnect(this);
  Edit1->disconnect(this);
  Edit2->disconnect(this);
}

void TForm1::ApplyFonts() {
  QFont form_font = font();
  form_font.setPixelSize(kDesignFontPixels);
  setFont(form_font);

  // Traditional Chinese file names must render, not show as boxes.
  QFont chinese;
  chinese.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")});
  chinese.setPixelSize(kChineseFontPixels);
  for (QWidget* control : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2)}) {
    control->setFont(chinese);
  }
}

void TForm1::ApplyGlyphs() {
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  BitBtn3->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
}

void TForm1::ConnectHandlers() {
  auto handler = [this](void (TForm1::*method)()) {
    return [this, method] { RunHandler(this, [&] { (this->*method)(); }); };
  };
  connect(SpeedButton1, &QToolButton::clicked, this, handler(&TForm1::SpeedButton1Click));
  connect(SpeedButton2, &QToolButton::clicked, this, handler(&TForm1::SpeedButton2Click));
  connect(Edit1, &QLineEdit::textChanged, this, handler(&TForm1::Edit1Change));
  connect(Edit2, &QLineEdit::textChanged, this, handler(&TForm1::Edit1Change));
  connect(BitBtn1, &QPushButton::clicked, this, handler(&TForm1::BitBtn1Click));
  connect(BitBtn2, &QPushButton::clicked, this, handler(&TForm1::BitBtn2Click));
  connect(BitBtn3, &QPushButton::clicked, this, handler(&TForm1::BitBtn3Click));
  connect(BitBtn5, &QPushButton::clicked, this, handler(&TForm1::BitBtn5Click));
  connect(SpeedButton3, &QToolButton::clicked, this, handler(&TForm1::SpeedButton3Click));
  connect(TrackBar1, &TrackBar::Scrolled, this, handler(&TForm1::TrackBar1Change));
  connect(index_, &BackgroundIndex::Progress, this, &TForm1::ShowIndexProgress);
  connect(index_, &BackgroundIndex::SectorCheckDone, this,
          [this](const QString& line) { host_->AppendLogLine(splicery::LogKind::Analysis, line.toStdString()); });
  connect(index_, &BackgroundIndex::Finished, this, &TForm1::IndexFinished);
  connect(ExactCut, &QCheckBox::toggled, this, &TForm1::ExactCutToggled);
  connect(preview_, &PicturePreview::Decoded, this, &TForm1::ShowPictures);
  // The edits follow the marks too, so their changes cover every move.
  connect(Edit3, &QLineEdit::textChanged, this, [this] {
    Edit3Time->setText(TimeOfFrame(Edit3->text()));
    RequestPictures();
  });
  connect(Edit4, &QLineEdit::textChanged, this, [this] {
    Edit4Time->setText(TimeOfFrame(Edit4->text()));
    RequestPictures();
  });
  // Leaving a frame edit runs its exit handler.
  Edit3->installEventFilter(this);
  Edit4->installEventFilter(this);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this, show = handler(&TForm1::TabSheet2Show)] {
    if (PageControl1->currentWidget() == TabSheet2) show();
  });
}

FrameScale TForm1::Scale() const { return FrameScale(FrameCount()); }

std::int32_t TForm1::FrameCount() const {
  if (!ExactCut->isChecked() || !index_->Index()) return Facts.TotalFrames;
  return static_cast<std::int32_t>(index_->Index()->pictures.size());
}

void TForm1::ApplyFrameCount() {
  const std::int32_t count = FrameCount();
  const QString old_end = Label7->text();
  if (old_end == QString::number(count)) return;
  const FrameScale scale = Scale();
  Label7->setText(QString::number(count));
  Label7Time->setText(TimeOfFrame(Label7->text()));
  TrackBar1->SetMaximum(scale.Maximum());
  TrackBar1->SetTickSpacing(scale.TickSpacing());
  TrackBar1->SetPageSize(scale.TickSpacing());
  auto keep = [&](QLineEdit* edit, std::int32_t unreadable) {
    bool is_number = false;
    qint64 frame = edit->text().trimmed().toLongLong(&is_number);
    if (!is_number) frame = unreadable;
    if (edit->text() == old_end) frame = count;
    edit->setText(QString::number(std::clamp<qint64>(frame, 0, count)));
    return scale.PositionOf(edit->text());
  };
  const int start = keep(Edit3, 0);
  const int end = keep(Edit4, count);
  TrackBar1->SetSelStart(start);
  TrackBar1->SetSelEnd(end);
  TrackBar1->SetPosition(EditingStart ? start : end);
  ShowEntryMarks();
}

// An entry point's frame is taken in proportion to its place in the track's file.
void TForm1::ShowEntryMarks() {
  std::vector<int> positions;
  if (SourceTrack) {
    const FrameScale scale = Scale();
    const std::int32_t count = FrameCount();
    for (const double fraction : SourceTrack->entry_fractions) {
      positions.push_back(scale.PositionOf(QString::number(static_cast<qint64>(fraction * count))));
    }
  }
  TrackBar1->SetEntryMarks(std::move(positions));
}

void TForm1::ExactCutToggled(bool exact) {
  QSettings().setValue(QLatin1String(kExactCutSetting), exact);
  if (PageControl1->currentWidget() != TabSheet2) return;
  ApplyFrameCount();
  RequestPictures();
}

QString TForm1::TimeOfFrame(const QString& frame_text) const {
  bool is_number = false;
  const qlonglong frame = frame_text.trimmed().toLongLong(&is_number);
  const std::optional<splicery::PictureRate> rate = splicery::PictureRateOfCode(Facts.FrameRateCode);
  if (!is_number || frame < 0 || !rate) return {};
  return QString::fromStdString(splicery::FrameTimeText(frame, *rate));
}

void TForm1::FormCreate() {
  ReleaseFiles();
  PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::SpeedButton1Click() {
  if (OpenDialog1->Execute()) TakeSource(OpenDialog1->FileName());
  UpdateNext();
}

bool TForm1::TakeSource(const QString& file_name) {
  SourceTrack.reset();
  if (splicery::LooksLikeDiscImage(PathOf(file_name))) {
    SourceTrack = AskForTrack(this, file_name);
    if (!SourceTrack) {
      OpenDialog1->SetFileName(QString());
      Edit1->clear();
      return false;
    }
  }
  OpenDialog1->SetFileName(file_name);
  Edit1->setText(file_name);
  return true;
}

void TForm1::SpeedButton2Click() {
  if (SaveDialog1->Execute()) Edit2->setText(SaveDialog1->FileName());
  UpdateNext();
}

void TForm1::Edit1Change() { UpdateNext(); }

void TForm1::UpdateNext() { BitBtn1->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty()); }

// The edits only show the choices; the files used are the dialogs' names.
void TForm1::BitBtn1Click() {
  std::optional<splicery::OpenFiles> files = splicery::OpenSourceAndTarget(
      {PathOf(OpenDialog1->FileName()), SourceTrack ? std::optional(SourceTrack->number) : std::nullopt},
      PathOf(SaveDialog1->FileName()), *host_);
  if (!files) return;
  preview_->Stop();
  index_->Clear();
  ClearPictures();
  SourceHandle = std::move(files->source);
  TargetHandle = std::move(files->target);

  Memo1->clear();
  EngineStatus analysed;
  try {
    analysed = splicery::AnalyzeSource(SourceHandle, Facts, *host_);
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
  PageControl1->setCurrentWidget(TabSheet2);
  StartIndex();
}

// Page 2 is up before the index: the range can be chosen meanwhile.
void TForm1::StartIndex() {
  IndexStatus->setText(QStringLiteral("Indexing pictures..."));
  index_->Start(*SourceHandle, splicery::GeometryOf(Facts), Facts.IsDat != 0);
}

void TForm1::ShowIndexProgress(int percent) {
  IndexStatus->setText(QStringLiteral("Indexing pictures: %1%").arg(percent));
}

void TForm1::IndexFinished() {
  IndexStatus->setText(QStringLiteral("%1 pictures indexed").arg(index_->Index()->pictures.size()));
  ApplyFrameCount();
  preview_->Start(*SourceHandle, Facts, index_->Index());
  RequestPictures();
}

// Only frames that are whole numbers name a range to show.
void TForm1::RequestPictures() {
  bool start_ok = false;
  bool end_ok = false;
  const int start = Edit3->text().trimmed().toInt(&start_ok);
  const int end = Edit4->text().trimmed().toInt(&end_ok);
  if (start_ok && end_ok && start >= 0 && end >= 0) preview_->Request(start, end, ExactCut->isChecked());
}

void TForm1::ShowPictures(const PreviewPicture& first, const PreviewPicture& last) {
  ShowPicture(FirstPicture, FirstPictureCaption, QStringLiteral("First picture"), first);
  ShowPicture(LastPicture, LastPictureCaption, QStringLiteral("Last picture"), last);
}

void TForm1::ShowPicture(QLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture) {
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

void TForm1::StopSourceReaders() {
  preview_->Stop();
  index_->Stop();
}

void TForm1::ClearPictures() {
  FirstPicture->clear();
  LastPicture->clear();
  FirstPictureCaption->setText(QStringLiteral("First picture"));
  LastPictureCaption->setText(QStringLiteral("Last picture"));
}

void TForm1::ReleaseFiles() {
  // The index and the pictures read the source; they stop before it goes.
  preview_->Stop();
  index_->Clear();
  IndexStatus->clear();
  ClearPictures();
  SourceHandle.reset();
  TargetHandle = splicery::FileHandle();
}

void TForm1::BitBtn2Click() {
  ReleaseFiles();
  PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::BitBtn3Click() {
  // The writer closes the source the index and the pictures read.
  StopSourceReaders();
  PageControl1->setCurrentWidget(TabSheet3);
  Memo2->clear();
  repaint();
  BitBtn4->setEnabled(true);
  BitBtn5->setEnabled(false);

  EngineStatus written = EngineStatus::Completed;
  QString failure;
  writing_ = true;
  try {
    const splicery::CutRequest request{Edit3->text().toStdString(), Edit4->text().toStdString(),
                                       PathOf(SaveDialog1->FileName())};
    // The background index serves the exact cut once it is whole; the write reads one itself otherwise.
    const std::shared_ptr<const splicery::PictureIndex> index = index_->Index();
    if (!ExactCut->isChecked()) {
      written = splicery::WriteCut(SourceHandle, TargetHandle, Facts, request, *host_);
    } else if (index) {
      written = splicery::WriteExactCut(SourceHandle, TargetHandle, Facts, request, *index, *host_);
    } else {
      written = splicery::WriteExactCut(SourceHandle, TargetHandle, Facts, request, *host_);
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
  if (PageControl1->currentWidget() == TabSheet3) {
    BitBtn4->setEnabled(false);
    BitBtn5->setEnabled(true);
  }
  if (close_when_written_) close();
}

// The writer has closed both files after a fatal failure; the wizard starts over.
void TForm1::AbandonWrite() {
  ShowErrorBox(this, host_->LastLine());
  PageControl1->setCurrentWidget(TabSheet1);
}

// Back to the range as the user left it, so without TabSheet2Show.
void TForm1::ReturnToPageTwo() {
  const QSignalBlocker keep_range(PageControl1);
  PageControl1->setCurrentWidget(TabSheet2);
  if (index_->Index()) {
    IndexFinished();
  } else {
    StartIndex();
  }
}

void TForm1::BitBtn5Click() {
  PageControl1->setCurrentWidget(TabSheet1);
  Edit2->clear();
  SaveDialog1->SetFileName(QString());
  BitBtn1->setEnabled(false);
}

void TForm1::TabSheet2Show() {
  const FrameScale scale = Scale();
  Label7->setText(QString::number(FrameCount()));
  Label3Time->setText(TimeOfFrame(Label3->text()));
  Label7Time->setText(TimeOfFrame(Label7->text()));
  TrackBar1->SetMaximum(scale.Maximum());
  TrackBar1->SetTickSpacing(scale.TickSpacing());
  TrackBar1->SetPageSize(scale.TickSpacing());
  TrackBar1->SetSelEnd(scale.Maximum());
  TrackBar1->SetPosition(0);
  TrackBar1->SetSelStart(0);
  ShowEntryMarks();
  Edit3->setText(Label3->text());
  Edit4->setText(Label7->text());
  EditingStart = true;
  SpeedButton3->setText(QStringLiteral("START"));
  Edit3->setFocus(Qt::TabFocusReason);
}

void TForm1::SpeedButton3Click() {
  EditingStart = !EditingStart;
  SpeedButton3->setText(EditingStart ? QStringLiteral("START") : QStringLiteral("END"));
}

// The thumb moves the mark chosen by SpeedButton3, which cannot pass the other one.
void TForm1::TrackBar1Change() {
  const FrameScale scale = Scale();
  const int position = TrackBar1->Position();
  if (EditingStart) {
    if (TrackBar1->SelEnd() < position) {
      TrackBar1->SetPosition(TrackBar1->SelEnd());
    } else {
      TrackBar1->SetSelStart(position);
      Edit3->setText(scale.FrameText(position));
    }
  } else {
    if (position < TrackBar1->SelStart()) {
      TrackBar1->SetPosition(TrackBar1->SelStart());
    } else {
      TrackBar1->SetSelEnd(position);
      Edit4->setText(scale.FrameText(position));
    }
  }
  BitBtn3->setEnabled(TrackBar1->SelStart() < TrackBar1->SelEnd());
}

// A typed start beyond the end mark becomes the end; nothing else bounds it.
void TForm1::Edit3Exit() {
  const FrameScale scale = Scale();
  int start = scale.PositionOf(Edit3->text());
  if (start > TrackBar1->SelEnd()) {
    Edit3->setText(scale.FrameText(TrackBar1->SelEnd()));
    start = TrackBar1->SelEnd();
  }
  TrackBar1->SetSelStart(start);
  TrackBar1->SetPosition(start);
}

// A typed end before the start mark becomes the start; nothing else bounds it.
void TForm1::Edit4Exit() {
  const FrameScale scale = Scale();
  int end = scale.PositionOf(Edit4->text());
  if (end < TrackBar1->SelStart()) {
    Edit4->setText(scale.FrameText(TrackBar1->SelStart()));
    end = TrackBar1->SelStart();
  }
  TrackBar1->SetSelEnd(end);
  TrackBar1->SetPosition(end);
}

// The focus leaves an edit also when its page is left by NEXT or Previous,
// so the writer reads texts that have been through the exit handler. Losing
// the focus to another window or a popup is not leaving the edit.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == Edit3 || watched == Edit4)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      RunHandler(this, [&] { watched == Edit3 ? Edit3Exit() : Edit4Exit(); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A close asked for while the write holds the thread waits for its end.
void TForm1::closeEvent(QCloseEvent* event) {
  if (writing_) {
    close_when_written_ = true;
    event->ignore();
    return;
  }
  StopSourceReaders();
  QWidget::closeEvent(event);
}
