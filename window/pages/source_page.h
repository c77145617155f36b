// Page 1: the source and the target, chosen by dialog, typed or dropped.
#pragma once

#include <QWidget>
#include <optional>

#include "pages/track_choice.h"
#include "ui_source_page.h"
#include "util/file_dialog.h"

class SourcePage : public QWidget, public Ui::SourcePage {
  Q_OBJECT

 public:
  explicit SourcePage(QWidget* parent = nullptr);
  ~SourcePage() override;

  // The files used are the dialogs' names: a choice sets the edit's text, a
  // text typed sets the dialog's name. A disc image's track shows as
  // "vcd.cue, track 3" while the dialog holds the image's path.
  FileDialog* openDialog = nullptr;
  FileDialog* saveDialog = nullptr;
  void CreateDialogs(QWidget* owner);
  // The track of a disc image source; none for a DAT or MPEG file.
  std::optional<ChosenTrack> sourceTrack;
  // The pictures page 2 left set for this source, which name a target.
  std::optional<std::pair<int, int>> rangeForName;

  // Makes `file_name` the source, asking which track when it is a disc
  // image; false, and no source chosen, when no track is chosen.
  bool takeSource(const QString& file_name);
  // After a write the next one needs a new target; the source stays.
  void ForgetTarget();
  // Whether NEXT may take the target: one that names a file already there
  // replaces it, which the user agrees to once for that name, in the save
  // dialog or in the question this asks. Nothing is touched meanwhile.
  bool MayReplaceTarget();

 private:
  void ApplyFonts();
  void onSourceBrowseClicked();
  void onTargetBrowseClicked();
  void onSourceEdited(const QString& text);
  void onTargetEdited(const QString& text);
  void onPathEdited();
  // The paths are checked as they change; NEXT waits for both to pass.
  void UpdateNext();

  // The target name the user agreed to replace the file of.
  QString agreed_replacement_;
};
