/*
 * Runs the page where a source and a target are named, by dialog or by typing. Clicks and edits
 * reach their methods through RunHandler, and NEXT is enabled once both edits hold text. A disc
 * image also needs a track, which takeSource asks for and keeps in sourceTrack. CreateDialogs must
 * come before a browse click or takeSource, as these use the dialogs.
 */
#include "source_page.h"

#include <QFile>
#include <QStyle>

#include "disc/disc_image.h"
#include "error_box.h"
#include "source_choice.h"

namespace {

constexpr int kChineseFontPixels = 17;

}  // namespace

SourcePage::SourcePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  ApplyFonts();
  nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  AcceptSourceDrops(*this);

  // Wraps a method as a slot. The inner lambda copies `method`, as it outlives this constructor,
  // and asks for window() only when the signal comes, by when the page may have been put into
  // another window.
  auto handler = [this](void (SourcePage::*method)()) {
    return [this, method] { RunHandler(window(), [&] { (this->*method)(); }); };
  };
  connect(sourceBrowseButton, &QToolButton::clicked, this, handler(&SourcePage::onSourceBrowseClicked));
  connect(targetBrowseButton, &QToolButton::clicked, this, handler(&SourcePage::onTargetBrowseClicked));
  connect(sourceEdit, &QLineEdit::textChanged, this, handler(&SourcePage::onPathEdited));
  connect(targetEdit, &QLineEdit::textChanged, this, handler(&SourcePage::onPathEdited));
}

// The dialogs are the window's, so that the page holds only its controls.
void SourcePage::CreateDialogs(QWidget* owner) {
  openDialog = new FileDialog(FileDialog::Purpose::Open, SourceNameFilter(), owner);
  openDialog->setObjectName(QStringLiteral("openDialog"));
  saveDialog = new FileDialog(FileDialog::Purpose::Save,
                              QStringLiteral("MPEG Files (*.MPG *.MPEG *.mpg *.mpeg);;All Files (*)"), owner);
  saveDialog->setObjectName(QStringLiteral("saveDialog"));
  saveDialog->setDefaultSuffix(QStringLiteral("MPG"));
}

// Clearing the edits as Qt destroys them must not come back here.
SourcePage::~SourcePage() {
  sourceEdit->disconnect(this);
  targetEdit->disconnect(this);
}

// Traditional Chinese file names must render, not show as boxes.
void SourcePage::ApplyFonts() {
  QFont chinese;
  chinese.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")});
  chinese.setPixelSize(kChineseFontPixels);
  for (QWidget* control : {static_cast<QWidget*>(sourceEdit), static_cast<QWidget*>(targetEdit),
                           static_cast<QWidget*>(sourceBrowseButton), static_cast<QWidget*>(targetBrowseButton)}) {
    control->setFont(chinese);
  }
}

void SourcePage::onSourceBrowseClicked() {
  if (openDialog->Execute()) takeSource(openDialog->FileName());
  UpdateNext();
}

// Returns false if no track is chosen for a disc image; the source is then cleared, so that no
// image stands there without its track.
bool SourcePage::takeSource(const QString& file_name) {
  // A track of the source before must not stay with this one.
  sourceTrack.reset();
  if (splicery::LooksLikeDiscImage(QFile::encodeName(file_name).toStdString())) {
    sourceTrack = AskForTrack(window(), file_name, true);
    if (!sourceTrack) {
      openDialog->SetFileName(QString());
      sourceEdit->clear();
      return false;
    }
  }
  openDialog->SetFileName(file_name);
  // A changed text also runs onPathEdited, which brings NEXT up to date.
  sourceEdit->setText(file_name);
  return true;
}

void SourcePage::onTargetBrowseClicked() {
  if (saveDialog->Execute()) targetEdit->setText(saveDialog->FileName());
  UpdateNext();
}

void SourcePage::onPathEdited() { UpdateNext(); }

// Only asks whether both edits hold text, not whether the paths can be opened.
void SourcePage::UpdateNext() {
  nextButton->setEnabled(!sourceEdit->text().isEmpty() && !targetEdit->text().isEmpty());
}

void SourcePage::ForgetTarget() {
  targetEdit->clear();
  saveDialog->SetFileName(QString());
  nextButton->setEnabled(false);
}
