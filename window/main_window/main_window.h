// The wizard window: page 1 chooses the source and the target, page 2 shows
// the analysis and the frame range, page 3 writes the target. The window
// owns the pages, the run they share and the moves between them.
#pragma once

#include <QWidget>
#include <memory>

#include "bytes/new_target.h"
#include "jobs/background_index.h"
#include "jobs/background_join.h"
#include "jobs/picture_preview.h"
#include "jobs/window_engine_host.h"
#include "pages/editor_pictures.h"
#include "pages/range_page.h"
#include "pages/source_page.h"
#include "pages/write_page.h"
#include "stream_engine.h"
#include "ui_main_window.h"

class MainWindow : public QWidget, public Ui::MainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Held from page 1's NEXT until the writer closes them or page 2's Previous
  // lets them go.
  std::unique_ptr<splicery::ByteSource> sourceHandle;
  splicery::FileHandle targetHandle;
  // What the last analysis found; each analysis overwrites what it finds.
  splicery::SourceFacts facts;

  void startOver();
  void onNextClicked();
  void onPreviousClicked();
  void onWriteClicked();
  void onDoneClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplyFonts();
  void LinkPageTabOrder();
  void ConnectHandlers();
  void ReleaseFiles();
  void KeepRangeForTargetName();
  void AbandonWrite();
  void ShowWriteEnded(splicery::EngineStatus written);
  void ReturnToPageTwo();
  bool MayCloseNow();
  // What page 1 chose as the source.
  splicery::SourceChoice CurrentSource() const;
  // Page 1's source and target, opened for the run.
  std::optional<splicery::OpenFiles> OpenRunFiles();

  // Page 2's segment list: its ranges and its write as one stream.
  void onAddRangeClicked();
  void StartJoin();
  void JoinFinished(const JoinOutcome& outcome);
  void ReturnAfterFailedJoin();
  // What page 2 counts and shows of the run.
  RangeRun Run() const;
  // The frames the range selector counts: the index's pictures for an exact
  // cut once the index is there, else the analysis's estimate.
  std::int32_t FrameCount() const;
  void onExactCutToggled(bool exact);
  void onFrameExactToggled(bool frame_exact);
  // Which pictures the range's ends show, as the cut chosen takes them.
  CutEnds RangeEnds() const;

  void StartIndex();
  void IndexFinished();
  void RequestPictures();
  // Both threads that read the source wait for their end; a finished index stays.
  void StopSourceReaders();

  std::unique_ptr<WindowEngineHost> host_;
  BackgroundIndex* index_;
  BackgroundJoin* join_;
  PicturePreview* preview_;
  EditorPictures* editor_;
  splicery::NewTarget new_target_;
  bool writing_ = false;
  bool close_when_written_ = false;
  bool stop_question_open_ = false;
};
