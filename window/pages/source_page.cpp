/*
 * Holds the source and target names and decides when NEXT may be pressed. The two dialogs' file
 * names are the real values and the edits only show or change them, so a handler updates the
 * dialog and then UpdateNext judges the dialogs' names. A source picked or dropped goes through
 * takeSource, a typed one through onSourceEdited; both keep sourceTrack and rangeForName in step
 * with it. CreateDialogs has to run before a text changes or a file is dropped, because those
 * paths use the dialogs.
 */
#include "pages/source_page.h"

#include <QFile>
#include <QFileInfo>
#include <QStyle>

#include "disc/disc_image.h"
#include "pages/source_choice.h"
#include "rules/path_verdict.h"
#include "rules/source_edit_text.h"
#include "rules/target_name.h"
#include "util/error_box.h"
#include "util/replace_question.h"

namespace {

constexpr int kChineseFontPixels = 17;

// A name that leads to something, even a dangling link, is not a new file.
bool NamesExistingFile(const QString& path) {
  const QFileInfo named(path);
  // exists() follows a link and is false when the link's target is gone; isSymLink() looks at the
  // link itself and catches that case.
  return named.exists() || named.isSymLink();
}

}  // namespace

SourcePage::SourcePage(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  ApplyFonts();
  nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  // A refusal beside an edit reads as one at a glance.
  for (QLabel* problem : {sourceProblemLabel, targetProblemLabel}) {
    QPalette palette = problem->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    problem->setPalette(palette);
  }
  // Comes after setupUi because it searches the page's children for controls that accept drops.
  AcceptSourceDrops(*this);

  auto handler = [this](void (SourcePage::*method)()) {
    return [this, method] { RunHandler(window(), [&] { (this->*method)(); }); };
  };
  connect(sourceBrowseButton, &QToolButton::clicked, this, handler(&SourcePage::onSourceBrowseClicked));
  connect(targetBrowseButton, &QToolButton::clicked, this, handler(&SourcePage::onTargetBrowseClicked));
  // textEdited comes from the user's editing alone, textChanged also from setText(). So shown text
  // such as "vcd.cue, track 3" is not parsed back as if typed, while NEXT is judged again after
  // either kind of change.
  connect(sourceEdit, &QLineEdit::textEdited, this, &SourcePage::onSourceEdited);
  connect(targetEdit, &QLineEdit::textEdited, this, &SourcePage::onTargetEdited);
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

bool SourcePage::takeSource(const QString& file_name) {
  // The track and the range belong to the former source, so they go before the new one is looked
  // at, even if the user then picks no track.
  sourceTrack.reset();
  rangeForName.reset();
  if (splicery::LooksLikeDiscImage(QFile::encodeName(file_name).toStdString())) {
    sourceTrack = AskForTrack(window(), file_name, true);
    if (!sourceTrack) {
      // The dialog's name is emptied before the edit, since clear() emits textChanged and
      // UpdateNext then reads the name from the dialog.
      openDialog->SetFileName(QString());
      sourceEdit->clear();
      return false;
    }
  }
  openDialog->SetFileName(file_name);
  sourceEdit->setText(SourceEditText({file_name, sourceTrack ? std::optional(sourceTrack->number) : std::nullopt}));
  return true;
}

// A track typed keeps the entries of the track chosen only when it is that track.
void SourcePage::onSourceEdited(const QString& text) {
  const std::optional<int> track = sourceTrack ? std::optional(sourceTrack->number) : std::nullopt;
  const NamedSource typed = TypedSource(text, {openDialog->FileName(), track});
  if (typed.path != openDialog->FileName() || typed.track != track) rangeForName.reset();
  openDialog->SetFileName(typed.path);
  if (typed.track != track) {
    sourceTrack.reset();
    // A typed number brings no entry points: going from track 3 to a typed track 5 leaves track 5
    // with empty entry_fractions.
    if (typed.track) sourceTrack = ChosenTrack{*typed.track, {}};
  }
  UpdateNext();
}

void SourcePage::onTargetEdited(const QString& text) {
  // The agreement was for the former name. Typing another name and then the old one again makes
  // MayReplaceTarget ask once more.
  agreed_replacement_.clear();
  saveDialog->SetFileName(text);
  UpdateNext();
}

void SourcePage::onTargetBrowseClicked() {
  const std::optional<int> track = sourceTrack ? std::optional(sourceTrack->number) : std::nullopt;
  if (saveDialog->Execute(SuggestedTargetName(openDialog->FileName(), track, rangeForName))) {
    targetEdit->setText(saveDialog->FileName());
    // The dialog asked before it took a file that was there.
    agreed_replacement_ = NamesExistingFile(saveDialog->FileName()) ? saveDialog->FileName() : QString();
  }
  // textChanged stays silent when the text comes out the same, so the verdict is renewed here as
  // well.
  UpdateNext();
}

void SourcePage::onPathEdited() { UpdateNext(); }

void SourcePage::UpdateNext() {
  // The names come from the dialogs, not the edits, because the text shown for a disc image's
  // track is not a path.
  const PathVerdict verdict(openDialog->FileName(), sourceTrack ? std::optional(sourceTrack->number) : std::nullopt,
                            saveDialog->FileName());
  sourceProblemLabel->setText(verdict.SourceProblem());
  sourceProblemLabel->setVisible(!verdict.SourceProblem().isEmpty());
  targetProblemLabel->setText(verdict.TargetProblem());
  targetProblemLabel->setVisible(!verdict.TargetProblem().isEmpty());
  nextButton->setEnabled(verdict.AllowsNext());
}

void SourcePage::ForgetTarget() {
  agreed_replacement_.clear();
  saveDialog->SetFileName(QString());
  targetEdit->clear();
  UpdateNext();
}

bool SourcePage::MayReplaceTarget() {
  const QString target = saveDialog->FileName();
  // Names are compared as text, so the same file spelt another way is asked about again. A name
  // that leads to nothing needs no question.
  if (target == agreed_replacement_ || !NamesExistingFile(target)) return true;
  if (!AskToReplace(window(), target)) return false;
  agreed_replacement_ = target;
  return true;
}
