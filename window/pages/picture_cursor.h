// Page 2's current picture: the frame the cursor stands on, the keys that
// move it, playing, and the keys' help. The marks its keys set are the
// page's: it asks for them.
#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>

#include "pages/range_run.h"
#include "rules/editor_keys.h"

class PictureLabel;
class QLabel;
class QWidget;
class TrackBar;

class PictureCursor : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QWidget* page = nullptr;  // where the keys work
    PictureLabel* picture = nullptr;
    QLabel* caption = nullptr;
    TrackBar* track = nullptr;
  };

  PictureCursor(const Widgets& widgets, std::function<RangeRun()> run, QObject* parent);
  ~PictureCursor() override;

  std::int64_t Current() const { return current_; }
  bool IsPlaying() const { return playing_; }
  // Held within the frames; a frame with no picture shown yet is asked for again.
  void Move(std::int64_t frame);
  // The cursor on the track and the caption, for the current frame as the run now counts it.
  void Show();
  // While playing, each picture shown moves the cursor.
  void ShowPicture(std::uint32_t number, const QImage& image);
  void SetPlaying(bool playing) { playing_ = playing; }
  // A key of the editor; false for a key the editor leaves alone.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

 signals:
  void Moved(std::int64_t frame);
  // Space: play from the frame, or stop playing.
  void PlayToggled(std::int64_t from);
  // I or O: a mark at the current frame.
  void MarkWanted(bool start);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddPageKeys();
  PictureLine Line() const;
  void ShowKeysHelp();

  Widgets widgets_;
  std::function<RangeRun()> run_;
  std::int64_t current_ = 0;
  bool playing_ = false;
  QWidget* keys_help_ = nullptr;
};
