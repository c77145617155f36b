// The wizard window: page 1 chooses the source and the target, page 2 shows
// the analysis and the frame range, page 3 writes the target.
#pragma once

#include <QWidget>
#include <memory>

#include "background_index.h"
#include "file_dialog.h"
#include "frame_scale.h"
#include "mark_rules.h"
#include "picture_preview.h"
#include "stream_engine.h"
#include "track_choice.h"
#include "ui_main_window.h"
#include "window_engine_host.h"

class MainWindow : public QWidget, public Ui::MainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Page 2's marks: which one the track bar moves, how far each may go.
  MarkRules markRules;
  // Held from page 1's NEXT until the writer closes them or page 2's Previous
  // lets them go.
  std::unique_ptr<splicery::ByteSource> sourceHandle;
  splicery::FileHandle targetHandle;
  // What the last analysis found; each analysis overwrites what it finds.
  splicery::SourceFacts facts;
  // The track of a disc image source; none for a DAT or MPEG file.
  std::optional<ChosenTrack> sourceTrack;

  FileDialog* openDialog;
  FileDialog* saveDialog;

  // Makes `file_name` the source, asking which track when it is a disc
  // image; false, and no source chosen, when no track is chosen.
  bool takeSource(const QString& file_name);

  void startOver();
  void onSourceBrowseClicked();
  void onTargetBrowseClicked();
  void onPathEdited();
  void onNextClicked();
  void onPreviousClicked();
  void onWriteClicked();
  void onDoneClicked();
  void onRangePageShown();
  void onMarkToggleClicked();
  void onRangeTrackScrolled();
  void onStartFrameLeft();
  void onEndFrameLeft();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFonts();
  void ApplyGlyphs();
  void ConnectHandlers();
  void UpdateNext();
  void ReleaseFiles();
  void AbandonWrite();
  void ReturnToPageTwo();
  FrameScale Scale() const;
  // The frames the range selector counts: the index's pictures for an exact
  // cut once the index is there, else the analysis's estimate.
  std::int32_t FrameCount() const;
  // Puts the track and its end label on a new frame count, marks kept on
  // their frames; a mark at the old end stays at the end.
  void ApplyFrameCount();
  void ExactCutToggled(bool exact);
  void ShowEntryMarks();
  // The time of the frame a text names at the source's picture rate; empty
  // when the text names no frame or the rate is unknown.
  QString TimeOfFrame(const QString& frame_text) const;

  void StartIndex();
  void ShowIndexProgress(int percent);
  void IndexFinished();
  void RequestPictures();
  void ShowPictures(const PreviewPicture& first, const PreviewPicture& last);
  void ShowPicture(QLabel* image, QLabel* caption, const QString& title, const PreviewPicture& picture);
  // Both threads that read the source wait for their end; a finished index stays.
  void StopSourceReaders();
  void ClearPictures();

  std::unique_ptr<WindowEngineHost> host_;
  BackgroundIndex* index_;
  PicturePreview* preview_;
  bool writing_ = false;
  bool close_when_written_ = false;
};
