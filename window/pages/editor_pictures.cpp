/*
 * Ties the page's cursor to the current picture, its playing and the filmstrip. A frame change on
 * the page reaches ShowFrame, which asks for that picture and moves the thumbnails' focus; clicks
 * and steps on the strip go the other way, through the page's GoToFrame. Start gives both readers
 * and the strip one shared index and Stop takes it back. Between the two, a null index_ makes
 * frame changes, steps and play requests do nothing.
 */
#include "pages/editor_pictures.h"

#include <algorithm>

#include "mpeg/frame_time_text.h"
#include "pages/range_page.h"
#include "rules/editor_keys.h"

namespace {

constexpr int kThumbnailHeight = 48;

}  // namespace

EditorPictures::EditorPictures(RangePage& page, QObject* parent)
    : QObject(parent),
      page_(page),
      current_(new CurrentPicture(this)),
      thumbnails_(new FilmstripThumbnails(kThumbnailHeight, this)) {
  connect(&page_, &RangePage::CurrentFrameChanged, this, &EditorPictures::ShowFrame);
  connect(&page_, &RangePage::PlayToggled, this, &EditorPictures::TogglePlaying);
  connect(current_, &CurrentPicture::Shown, &page_, &RangePage::ShowCurrentPicture);
  connect(current_, &CurrentPicture::PlayingChanged, &page_, &RangePage::ShowPlaying);
  FilmStrip* strip = page_.filmStrip;
  strip->SetTrackBar(page_.rangeTrack);
  strip->SetThumbnails(thumbnails_);
  // Both directions ask the page for its scale at each call, so a later change of the frame count
  // needs no new mapping.
  strip->SetPictureMapping(
      [this](std::uint32_t picture) { return page_.TrackScale().PositionOf(QString::number(picture)); },
      [this](int position) { return page_.TrackScale().FrameText(position).toUInt(); });
  connect(thumbnails_, &FilmstripThumbnails::ThumbnailReady, strip, qOverload<>(&QWidget::update));
  connect(strip, &FilmStrip::PictureClicked, &page_, [this](std::uint32_t picture) {
    page_.GoToFrame(picture);
    page_.currentPicture->setFocus();
  });
  connect(strip, &FilmStrip::StepAsked, &page_, [this](int step) { StepOnStrip(step); });
}

// The page may be gone already: only the threads are stopped.
EditorPictures::~EditorPictures() {
  current_->Stop();
  thumbnails_->Stop();
}

void EditorPictures::Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                           std::shared_ptr<const splicery::PictureIndex> index) {
  // Ends the reading of an earlier source first; an index that is missing or empty then leaves
  // everything stopped and index_ null.
  Stop();
  if (!index || index->pictures.empty()) return;
  index_ = index;
  current_->Start(source, facts, index);
  thumbnails_->Start(source, facts, index);
  page_.filmStrip->SetIndex(index);
  if (const auto rate = splicery::PictureRateOfCode(facts.FrameRateCode)) page_.filmStrip->SetRate(*rate);
  // Needs index_ set above, since ShowFrame returns at once without it.
  ShowFrame(page_.CurrentFrame());
}

void EditorPictures::Stop() {
  current_->Stop();
  thumbnails_->Stop();
  page_.ShowPlaying(false);
  page_.filmStrip->SetIndex(nullptr);
  index_.reset();
}

// With 300 pictures the last is 299, so frame 300 gives 299 and -1 gives 0. The index must hold a
// picture, or the clamp's bounds would cross; Start refuses an empty one and the callers check
// index_.
std::uint32_t EditorPictures::PictureOfFrame(std::int64_t frame) const {
  const auto last = static_cast<std::int64_t>(index_->pictures.size()) - 1;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame, 0, last));
}

// While playing, the player chooses the pictures, so a cursor change must not ask for one.
void EditorPictures::ShowFrame(std::int64_t frame) {
  if (!index_ || current_->IsPlaying()) return;
  current_->Show(PictureOfFrame(frame));
  thumbnails_->SetFocus(PictureOfFrame(frame));
}

// The strip's Left and Right go as Shift+Left and Shift+Right go on the
// current picture: to the I picture before or after it. The strip keeps the focus.
void EditorPictures::StepOnStrip(int step) {
  if (!index_) return;
  const PictureLine line{static_cast<std::int64_t>(index_->pictures.size()) - 1, std::nullopt,
                         splicery::IntraPictureNumbers(*index_)};
  const EditorKey move =
      ActOnKey(step < 0 ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier, page_.CurrentFrame(), line);
  if (move.action == EditorAction::Move) page_.GoToFrame(move.picture);
}

// `from` matters only when playing begins; a pause ignores it.
void EditorPictures::TogglePlaying(std::int64_t from) {
  if (!index_) return;
  if (current_->IsPlaying()) {
    current_->Pause();
  } else {
    current_->Play(PictureOfFrame(from));
  }
}
